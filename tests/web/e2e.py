#!/usr/bin/python3
"""The page end to end in one browser engine, with real input events: one
table of scenarios, each on a freshly opened page, each compared with the
native core after the same input (tests/web/web_expect). A step the
engine's driver cannot do is skipped with a line saying so; any entry in
kusabi.errors or a crash fails the scenario.

    e2e.py --engine chromium|firefox|webkit --page build-web/kusabi.html --expect web_expect
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
from page import LIVE_CANVASES, Failure, Page, W, H, page_url, play  # noqa: E402

GREEN = 0xC0FFC0
WHITE = 0xFFFFFF


def check(condition, message):
    if not condition:
        raise Failure(message)


def channels(rgb):
    return (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF


def near(rgb, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(channels(rgb), channels(want)))


def is_dark(rgb):
    return all(c < 0x60 for c in channels(rgb))


def uniform_points(bitmap, count):
    """Canvas pixels inside sectors: coloured, with a uniform 5 x 5
    neighbourhood, so scaling cannot blur them; one per colour."""
    seen, points = {}, []
    for y in range(10, H - 10):
        for x in range(10, W - 10):
            i = 3 * (y * W + x)
            c = bitmap[i:i + 3]
            if c == b"\xff\xff\xff":
                continue
            if all(bitmap[3 * ((y + dy) * W + x + dx):3 * ((y + dy) * W + x + dx) + 3] == c
                   for dy in range(-2, 3) for dx in range(-2, 3)):
                seen.setdefault(c, []).append((x, y))
    for c, ps in seen.items():
        points.append((ps[len(ps) // 2], int.from_bytes(c, "big")))
    return points[:count]


def on_screen(p, shot):
    """The screenshot's colour over canvas pixel (x, y)."""
    left, top, width, height = p.rect("#gamen")
    return lambda x, y: shot.rgb(int(left + (x + 0.5) * width / W),
                                 int(top + (y + 0.5) * height / H))


def caption_values(p):
    """The four angle values as shown; while the panel hides them, as the
    core's records hold them (a hidden element shows its changes once shown)."""
    return [p.b.eval("(() => { const e = document.getElementById('Label5_%d');"
                     " return e.closest('[hidden]') ? kusabi.record(e.id).caption : e.textContent;"
                     " })()" % i) for i in range(4)]


def controls_in_place(p, want):
    """Every control as the native element of its kind, each shown one at
    its layout box inside #window (a value label sizes itself to its text)."""
    boxes = p.b.eval("(() => { const out = {}; for (const id of %s) {"
                     " const e = document.getElementById(id); if (!e) continue;"
                     " out[id] = [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight,"
                     " e.offsetParent && e.offsetParent.id]; } return out; })()"
                     % json.dumps(p.ids))
    got = p.controls()
    kinds = {"button": ("button", None, None), "option": ("label", "radio", None),
             "check": ("label", "checkbox", None), "label": ("div", None, None)}
    wrong = []
    for row in p.layout:
        cid, g = row["id"], got[row["id"]]
        tag, kind, name = kinds[row["kind"]]
        if g is None:
            wrong.append("%s: missing" % cid)
            continue
        if (g["tag"], g["type"]) != (tag, kind) or (name and g["inputName"] != name):
            wrong.append("%s: <%s> %s name=%s, want <%s> %s name=%s" % (
                cid, g["tag"], g["type"], g["inputName"], tag, kind, name))
        box = [row["x"], row["y"], row["w"], row["h"], "window"]
        if row["kind"] != "label" and want["controls"][cid]["visible"] and boxes[cid] != box:
            wrong.append("%s at %s, the layout %s" % (cid, boxes[cid], box[:4]))
    # Each option button is a group of its own, so Tab stops at every one
    # and no arrow key selects a neighbour (an example) on the way.
    radio_names = [got[r["id"]]["inputName"] for r in p.layout if r["kind"] == "option"]
    if "" in radio_names or len(set(radio_names)) != len(radio_names):
        wrong.append("option buttons share a group: names %s" % radio_names)
    check(not wrong, "controls:\n    " + "\n    ".join(wrong))


# ---- the scenarios; each gets a page in its start-up state

def start_up(p):
    want = p.agree("start-up")
    # The desktop's start-up values (tests/desktop/app/accessibility_test.cpp).
    check(want["captions"] == [" 41", " 35", " 56", " 132"], "the core's start-up captions moved")
    s = p.state()
    check((s["A"], s["D"]) == ({"x": 600, "y": 150}, {"x": 550, "y": 350}),
          "start-up vertices: %s" % s)
    # What the screen shows: the sectors from the bitmap under the overlay,
    # and the overlay's black sides above it.
    shot = p.b.screenshot()
    seen_at = on_screen(p, shot)
    bitmap = p.native.bitmap()
    points = uniform_points(bitmap, 4)
    check(len(points) >= 2, "the core's figure has fewer than two sector colours")
    for (x, y), rgb in points:
        got = seen_at(x, y)
        check(near(got, rgb, 3), "the screen at canvas (%d, %d) shows %06x, the sector is %06x"
              % (x, y, got, rgb))
    for t in (0.3, 0.5, 0.7):  # along side BC, (100, 500) to (650, 500)
        x, y = int(100 + t * 550), 500
        got = seen_at(x, y)
        check(is_dark(got), "side BC is not drawn at canvas (%d, %d): %06x" % (x, y, got))
    window = p.rect("#window")
    wx, wy = int(window[0] + 3), int(window[1] + 3)
    check(near(shot.rgb(wx, wy), GREEN, 2),
          "the window's panel shows %06x, not #C0FFC0" % shot.rgb(wx, wy))
    # The test hook reads the core's bitmap.
    for (x, y), rgb in points:
        got = p.b.eval("kusabi.pixel(%d, %d)" % (x, y))
        check(got == rgb, "kusabi.pixel(%d, %d) is %s, the core %06x" % (x, y, got, rgb))
    controls_in_place(p, want)


def drag_vertices(p, pointer_type):
    # A by its own corner, D from a point 30 px off it (the grab reaches 50).
    p.drag([(600, 150), (620, 170), (660, 210), (700, 190)], pointer_type)
    want = p.agree("after dragging A")
    check(want["A"] != [600, 150], "the drag of A did not move A in the core")
    check(caption_values(p) == want["captions"], "captions")
    p.drag([(580, 330), (560, 300), (500, 260)], pointer_type)
    want = p.agree("after dragging D")
    check(want["D"] != [550, 350], "the drag of D did not move D in the core")
    # A press 60 px from both vertices grabs nothing.
    p.drag([(700, 250), (720, 300)], pointer_type)
    p.agree("after a press out of reach")


def drag_mouse(p):
    drag_vertices(p, "mouse")


def drag_touch(p):
    if p.b.touch_is_mouse:
        print("  (%s: touch actions arrive as mouse pointers)" % p.b.name)
    drag_vertices(p, "touch")


def drag_outside(p):
    # Over the panel right of the canvas and below it, then back: the page
    # keeps the pointer while the button is held.
    seen = {}

    def during():
        seen.update(p.state())

    p.drag([(600, 150), (700, 200), (850, 300), (870, 630), (640, 400)], hold=during)
    check(seen.get("dragTarget") == 1, "while held outside, dragTarget is %s"
          % seen.get("dragTarget"))
    p.agree("after a drag through the panel and back")
    p.drag([(640, 400), (860, 120)])  # released outside the canvas
    want = p.agree("after a drag released outside")
    check(want["A"][0] > W, "the core's A did not follow off the canvas")
    check(p.state()["dragTarget"] == 0, "released outside, the drag goes on")


# Counts from now on the canvas's drawing calls and the boxes moved (the
# sides and the letters are placed by their transforms), the page's forced
# layouts (a read of a box's size), the records of the angle values it reads
# (JSON with "Label5" in it), every JSON record it reads, and the layers of
# lines it reads from the core, by layer.
COUNT_DRAWS = """(() => {
  const c = window.__draws = {lines: 0, puts: 0, layouts: 0, values: 0, json: 0, read: [0, 0, 0]};
  const parse = JSON.parse;
  JSON.parse = function (text, ...a) {
    c.json++;
    if (typeof text === 'string' && text.includes('"Label5"')) c.values++;
    return parse.call(this, text, ...a);
  };
  const P = CanvasRenderingContext2D.prototype;
  for (const [name, key] of [['stroke', 'lines'], ['fillRect', 'lines'], ['putImageData', 'puts']]) {
    const f = P[name];
    P[name] = function (...a) { c[key]++; return f.apply(this, a); };
  }
  // Each box moved is a change of its style attribute.
  new MutationObserver((records) => { c.lines += records.length; }).observe(
    document.getElementById('gamenFrame'), {subtree: true, attributeFilter: ['style']});
  const lines = Module._kusabi_overlay_lines;
  Module._kusabi_overlay_lines = (layer) => { c.read[layer]++; return lines(layer); };
  for (const prop of ['offsetWidth', 'offsetHeight']) {
    const d = Object.getOwnPropertyDescriptor(HTMLElement.prototype, prop);
    Object.defineProperty(HTMLElement.prototype, prop,
      {configurable: true, get() { c.layouts++; return d.get.call(this); }});
  }
  return 1;
})()"""


def drawn_area(p):
    """The drawable area as the screen shows it, bitmap, overlays and
    letters, each screen pixel's RGB."""
    p.settle()
    shot = p.b.screenshot()
    left, top, width, height = p.rect("#gamen")
    r = shot.width / p.b.eval("innerWidth")
    x0, y0 = int(round(left * r)), int(round(top * r))
    x1, y1 = int(round((left + width) * r)), int(round((top + height) * r))
    return [row[3 * x0:3 * x1] for row in shot.rows[y0:y1]]


def drag_cost(p):
    """A move's drawing does not grow with what the overlays show: with the
    grid and five lines on, a drag of A strokes or moves no more lines per
    frame than with the five lines alone (the grid does not move) and reads
    no layer of lines but the sides, nor any JSON; the bitmap goes up in a
    few rectangles, and the angle values the hidden panel holds are
    neither measured nor sent to the page as records. The sides are no
    canvas: during a drag of A only the bitmap is one whose picture the
    compositor copies on every frame, during an eraser stroke the bitmap
    and the outline, after a pause the bitmap alone. What the screen shows
    afterwards, and once the overlays have stood still, is what drawing
    them whole shows."""
    p.click("Command5")
    for n in range(5):
        p.drag([(40 + 30 * n, 20), (300 + 60 * n, 600)])
    p.click("Command5")
    path = [(600, 150)] + [(600 + 4 * i, 150 + 3 * i) for i in range(1, 16)]
    back = [path[-1]] + path[-2::-1]

    def per_frame(points, hold=None):
        p.b.eval("(() => { Object.assign(window.__draws, {lines: 0, puts: 0, layouts: 0, values: 0,"
                 " json: 0, read: [0, 0, 0]}); window.__frames = kusabi.frames; return 1; })()")
        p.drag(points, hold=hold)
        d = p.b.eval("[__draws.lines, __draws.puts, __draws.layouts, kusabi.frames - __frames,"
                     " __draws.values, __draws.json, __draws.read]")
        check(d[3] >= len(points) - 1, "%d frames for %d moves" % (d[3], len(points) - 1))
        check(d[4] == 0, "%d lists of records with the hidden angle values read during a drag"
              % d[4])
        # A move of A changes the sides and its letter alone: the page
        # reads them as numbers, the other layers not at all.
        check(d[5] == 0, "%d JSON records read during a drag of A" % d[5])
        check(d[6][0] == 0 and d[6][2] == 0 and d[6][1] >= len(points) - 1,
              "lines read during a drag of A, by layer (grid, sides, lines): %s" % d[6])
        return d[0] / d[3], d[1] / d[3], d[2]

    p.b.eval(COUNT_DRAWS)
    lines_alone, _, _ = per_frame(path)
    check(lines_alone >= 1, "%.1f lines drawn or moved a frame in a drag of A" % lines_alone)
    p.click("Command4")
    p.agree("grid and five lines on")
    pause = "new Promise((r) => setTimeout(r, 1000))"
    p.b.eval(pause)
    live = []
    with_grid, puts, layouts = per_frame(back, hold=lambda: live.append(p.b.eval(LIVE_CANVASES)))
    check(live[0] == ["gamen"],
          "2D canvases copied every frame during a drag of A: %s" % live[0])
    p.agree("after dragging A over the grid and the lines")
    check(with_grid <= lines_alone + 0.5,
          "%.1f lines drawn a frame with the grid on, %.1f without: the grid is drawn again on "
          "every move" % (with_grid, lines_alone))
    check(puts <= 8, "%.1f bitmap uploads a frame" % puts)
    check(layouts == 0, "%d boxes measured while the panel hides the values" % layouts)
    # The eraser's ring moving over the grid and the lines.
    p.click("Command3")
    p.click("Option1_6")
    p.b.eval(pause)
    p.drag([(100, 300), (160, 320), (220, 340), (280, 300)],
           hold=lambda: live.append(p.b.eval(LIVE_CANVASES)))
    check("gamen" in live[1] and set(live[1]) <= {"gamen", "ring"},
          "2D canvases copied every frame during an eraser stroke: %s" % live[1])
    p.agree("after a thick-eraser stroke over the grid and the lines")
    shown = drawn_area(p)
    p.b.eval(pause)
    check(p.b.eval(LIVE_CANVASES) == ["gamen"],
          "after a pause the 2D canvases are %s" % p.b.eval(LIVE_CANVASES))
    check(drawn_area(p) == shown, "the overlays standing still differ from live")
    p.b.eval("(() => { dispatchEvent(new Event('resize')); return 1; })()")
    p.settle()
    check(drawn_area(p) == shown,
          "the overlays drawn only where they changed differ from the overlays drawn whole")
    # Shown again, the values are measured, once each.
    p.b.eval("(() => { __draws.layouts = 0; return 1; })()")
    p.click("Check2")
    p.agree("panel shown")
    layouts = p.b.eval("__draws.layouts")
    check(0 < layouts <= 2 * 12, "%d boxes measured when the panel is shown" % layouts)


def memo_and_eraser(p):
    p.click("Command3")
    p.agree("memo pen on")
    stroke = [(100 + 20 * i, 100 + (i % 3)) for i in range(11)]
    p.drag(stroke)
    p.agree("after a red stroke")
    check(p.gamen_rgb()[3 * (101 * W + 200):3 * (101 * W + 200) + 3] == b"\xff\x00\x00",
          "the stroke is not red at (200, 101)")
    for eraser in ("Option1_3", "Option1_7"):
        p.click(eraser)
        before = p.gamen_rgb()
        p.drag([(150 + 10 * i, 101) for i in range(6)] if eraser == "Option1_3"
               else [(260, 101), (280, 101)])
        p.agree("after the eraser %s" % eraser)
        after = p.gamen_rgb()
        erased = sum(1 for i in range(0, len(after), 3)
                     if before[i:i + 3] == b"\xff\x00\x00" and after[i:i + 3] == b"\xff\xff\xff")
        check(erased > 20, "%s turned only %d red pixels white" % (eraser, erased))
    g = p.gamen_rgb()
    check(g[3 * (101 * W + 120):3 * (101 * W + 120) + 3] == b"\xff\x00\x00",
          "the stroke outside the erased part is gone")


def straight_line(p):
    p.click("Command5")
    p.click("Option2_0")  # red
    p.drag([(100, 80), (200, 80), (300, 80), (400, 80)])
    want = p.agree("after stretching a line")
    check(want["controls"]["Check1_0"]["checked"], "the core did not tick slot 1")
    on = p.overlay_at([[250, 80], [250, 79], [250, 110]])
    check(on[0][0] > 200 and on[0][1] < 80 and on[0][2] < 80 and on[0][3] > 200,
          "the overlay at the line's middle is %s, not opaque red" % on[0])
    check(on[2][3] == 0, "the overlay far from the line is not clear: %s" % on[2])
    shot = p.b.screenshot()
    seen_at = on_screen(p, shot)
    got = seen_at(250, 80)
    check(near(got, 0xFF0000, 40), "the screen shows %06x on the line" % got)
    p.click("Check1_0")  # untick: the line goes
    want = p.agree("after unticking slot 1")
    check(not want["controls"]["Check1_0"]["checked"], "the core kept slot 1 ticked")
    off = p.overlay_at([[250, 80], [250, 79], [200, 80]])
    check(all(px[3] == 0 for px in off), "the unticked line is still on the overlay: %s" % off)


def grid(p):
    # Columns 25, 50, ... on a row where nothing else is drawn; the middle
    # between two lines stays clear.
    columns = [[25 * k + d, 12] for k in range(1, 32) for d in (-1, 0, 1)]
    rows = [[12, 25 * k + d] for k in range(1, 5) for d in (-1, 0, 1)]
    gaps = [[25 * k + 12, 12] for k in range(1, 31)]

    def grey_lines():
        px = p.overlay_at(columns + rows + gaps)
        col, row, gap = px[:len(columns)], px[len(columns):len(columns) + len(rows)], \
            px[len(columns) + len(rows):]

        def grey(triple):
            best = max(triple, key=lambda q: q[3])
            return best[3] > 100 and abs(best[0] - best[1]) < 8 and abs(best[1] - best[2]) < 8 \
                and 0x90 <= best[0] <= 0xE0
        cols = sum(grey(col[3 * i:3 * i + 3]) for i in range(31))
        rws = sum(grey(row[3 * i:3 * i + 3]) for i in range(4))
        return cols, rws, sum(1 for q in gap if q[3] != 0)

    check(grey_lines() == (0, 0, 0), "grey lines before the grid is on: %s" % (grey_lines(),))
    p.click("Command4")
    p.agree("grid on")
    cols, rws, stray = grey_lines()
    check((cols, rws) == (31, 4), "grid on: %d of 31 columns and %d of 4 rows grey" % (cols, rws))
    check(stray == 0, "grid on: %d points between the lines are not clear" % stray)
    shot = p.b.screenshot()
    seen_at = on_screen(p, shot)
    got = seen_at(100, 12)
    check(got != WHITE and near(got, 0xC0C0C0, 0x30), "the screen shows %06x on the grid" % got)
    p.click("Command4")
    p.agree("grid off")
    check(grey_lines() == (0, 0, 0), "grid off: grey lines left: %s" % (grey_lines(),))


def panel_and_examples(p):
    p.click("Check2")
    want = p.agree("panel shown")
    controls_in_place(p, want)
    for i in range(4):
        check(p.b.eval("document.getElementById('Label5_%d').getClientRects().length" % i) > 0,
              "Label5_%d is not laid out while the panel is shown" % i)
    seen = set()
    for i in range(4):
        p.click("Option3_%d" % i)
        want = p.agree("example %d" % (i + 1))
        check(caption_values(p) == want["captions"], "captions of example %d" % (i + 1))
        seen.add(tuple(want["captions"]))
    check(len(seen) == 4, "the core's four examples do not differ")
    p.click("Check2")
    p.agree("panel hidden")


def reset(p):
    p.drag([(600, 150), (500, 100)])
    p.click("Command4")
    p.click("Command5")
    p.drag([(100, 60), (300, 60)])
    p.click("Command3")
    p.drag([(100, 100), (120, 100), (140, 110)])
    p.agree("before the reset")
    p.click("Command1")
    want = p.agree("after the reset")
    check(want["A"] == [600, 150] and want["captions"] == [" 41", " 35", " 56", " 132"],
          "the core's reset is not the start-up")
    px = p.overlay_at([[25, 12], [200, 60], [12, 25]])
    check(all(q[3] == 0 for q in px), "the overlay keeps the grid or the line: %s" % px)


def open_name_dialog(p):
    p.click("Command6", native=False)
    p.b.wait_until("document.getElementById('nameDialog').open", 5, "the name prompt")
    check(p.b.eval("document.getElementById('nameInput').value") == "",
          "the name field is not empty")
    p.asked = p.b.eval("document.getElementById('nameDialog').innerText")


def answer_name(p, name):
    p.native.add("answer " + name)
    p.native.add("click Command6 -1")
    p.b.type_text("nameInput", name)
    p.click("nameOk", native=False)
    p.b.wait_until("!document.getElementById('nameDialog').open", 5, "the prompt to close")
    p.settle()


def watch_print(p):
    # The page's window.print() is counted and goes no further: a headless
    # browser's own print never finishes (Chromium then refuses any other
    # print), so the driver's print command stands in for the learner's print
    # dialog and prints the same print media.
    p.b.eval("(() => { window.__prints = 0;"
             " window.print = () => { window.__prints++; }; return 1; })()")


def printed(p):
    """The driver's print of the page as it stands: the PDF's page size,
    its text, and its page rasterised."""
    pdf = p.b.print_pdf()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "page.pdf")
        with open(path, "wb") as f:
            f.write(pdf)
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
        pages = int(next(l.split()[1] for l in info.splitlines() if l.startswith("Pages:")))
        check(pages == 1, "the print has %d pages" % pages)
        size = next(l for l in info.splitlines() if l.startswith("Page size:")).split()
        pw, ph = float(size[2]), float(size[4])
        check(pw > ph, "the printed page is not landscape: %s x %s pt" % (pw, ph))
        text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True,
                              check=True, timeout=60).stdout
        subprocess.run(["pdftoppm", "-r", "60", "-singlefile", path,
                        os.path.join(tmp, "page")], check=True, timeout=60)
        with open(os.path.join(tmp, "page.ppm"), "rb") as f:
            img = browsers.Image.ppm(f.read())
    return text, img


PRINT_NOTE = "「印刷」ボタンで印刷してください"


def note_printed(p, when):
    """A print the page did not start itself (the browser's menu, Ctrl+P
    let through) prints the note that says to use 印刷, not the window."""
    text, img = printed(p)
    check(PRINT_NOTE in text, "%s, the printed page reads %r, not the note to use 印刷"
          % (when, " ".join(text.split())[:200]))
    greens = sum(1 for y in range(0, img.height, 4) for x in range(0, img.width, 4)
                 if near(img.rgb(x, y), GREEN, 6))
    check(greens == 0, "%s, the printed note shows window green (%d samples)" % (when, greens))


def print_pdf(p):
    if p.b.name == "webkit":
        raise browsers.Unsupported("WebKit's driver has no print command")
    note_printed(p, "from the browser's menu before any 印刷")
    watch_print(p)
    open_name_dialog(p)
    answer_name(p, "さくら")
    want = p.agree("after naming")
    check(want["name"] == "名前：さくら", "the core's name label: %r" % want["name"])
    # The prompt as the core asked it, its carriage returns as line breaks.
    asked = want["asked"][-1]
    shown = p.asked.replace("\r\n", "\n")
    check(asked["title"] in shown and asked["prompt"].replace("\r", "\n") in shown,
          "the prompt reads %r; the core asked %r titled %r" % (shown, asked["prompt"],
                                                                asked["title"]))
    p.b.wait_until("window.__prints >= 1", 5, "window.print()")
    time.sleep(0.3)
    check(p.b.eval("window.__prints") == 1, "the page printed %s times" % p.b.eval("window.__prints"))
    p.expect_no_errors()
    # Chromium prints with its headers and footers on: the page leaves them
    # no margin, so neither the path nor the title is printed.
    text, img = printed(p)
    title = p.b.eval("document.title")
    check("file:" not in text and title not in text and PRINT_NOTE not in text,
          "the printed page has text beside the window's: %r" % " ".join(text.split())[:300])
    greens = [(x, y) for y in range(0, img.height, 2) for x in range(0, img.width, 2)
              if near(img.rgb(x, y), GREEN, 6)]
    check(len(greens) > 0.05 * img.width * img.height / 4,
          "the printed page has almost no window green (%d samples)" % len(greens))
    x0, x1 = min(g[0] for g in greens), max(g[0] for g in greens)
    y0, y1 = min(g[1] for g in greens), max(g[1] for g in greens)
    bw, bh = x1 - x0 + 1, y1 - y0 + 1
    check(abs(bw / bh - 917 / 687) < 0.015, "the printed window is %d x %d px, not 917:687"
          % (bw, bh))
    # The whole window, its edges too: the green below the canvas is there
    # across the canvas's width (a page that cuts the window off loses it).
    below = [near(img.rgb(x, y1 - 1), GREEN, 6) for x in range(x0 + bw // 10, x1 - bw // 10)]
    check(all(below), "the printed window is cut off at the bottom (%d of %d samples green)"
          % (sum(below), len(below)))
    check(max(bw / img.width, bh / img.height) > 0.75,
          "the printed window is not fitted to the page: %d x %d on %d x %d"
          % (bw, bh, img.width, img.height))
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    check(abs(cx - img.width / 2) < 0.03 * img.width and abs(cy - img.height / 2) < 0.03 * img.height,
          "the printed window is not centred: centre (%d, %d) on %d x %d"
          % (cx, cy, img.width, img.height))
    outside = sum(1 for y in range(0, img.height, 2) for x in range(0, img.width, 2)
                  if not (x0 - 2 <= x <= x1 + 2 and y0 - 2 <= y <= y1 + 2)
                  and img.rgb(x, y) != WHITE)
    check(outside < 0.002 * img.width * img.height / 4,
          "the printed page has %d samples of something else beside the window" % outside)
    # The name label sits at canvas (8, 8): where the figure leaves the
    # canvas white, so dark pixels there are the name's.
    s = bw / 917
    nx0, ny0 = x0 + int((8 + 2 + 8) * s), y0 + int((48 + 2 + 8) * s)
    dark = sum(1 for y in range(ny0, ny0 + int(16 * s)) for x in range(nx0, nx0 + int(90 * s))
               if is_dark(img.rgb(x, y)))
    check(dark > 5, "no name on the printed page (%d dark pixels at the name label)" % dark)
    # The browser has finished with the print 印刷 started: its menu's
    # next print is the note again.
    note_printed(p, "from the browser's menu after 印刷")


def markup_name(p):
    name = '<b id="injected">太</b><img src=x onerror="window.__injected=1">&amp;'
    watch_print(p)
    open_name_dialog(p)
    answer_name(p, name)
    want = p.agree("after a name with markup")
    check(want["name"] == "名前：" + name, "the core's name label: %r" % want["name"])
    time.sleep(0.2)
    check(p.b.eval("document.getElementById('injected') === null &&"
                   " document.querySelectorAll('img').length === 0 && !window.__injected"),
          "the name's markup became elements of the page")
    # On screen as text: ink across a label as wide as seventy characters,
    # not one bold "太".
    shot = p.b.screenshot()
    seen_at = on_screen(p, shot)
    bands = sum(1 for k in range(50) if any(
        is_dark(seen_at(8 + 8 * k + dx, y)) for dx in range(8) for y in range(8, 28)))
    check(bands >= 40, "the name label shows ink in only %d of 50 bands" % bands)
    # An empty answer, cancel and Esc change nothing.
    open_name_dialog(p)
    p.click("nameOk", native=False)
    p.b.wait_until("!document.getElementById('nameDialog').open", 5, "OK to close")
    p.native.add("answer ")
    p.native.add("click Command6 -1")
    p.agree("after an empty answer")
    open_name_dialog(p)
    p.click("nameCancel", native=False)
    p.b.wait_until("!document.getElementById('nameDialog').open", 5, "cancel to close")
    p.native.add("answer ")
    p.native.add("click Command6 -1")
    p.agree("after a cancelled prompt")
    open_name_dialog(p)
    p.keys("\ue00c")
    p.b.wait_until("!document.getElementById('nameDialog').open", 5, "Esc to close")
    p.native.add("answer ")
    p.native.add("click Command6 -1")
    p.agree("after Esc at the prompt")


def far_and_bursts(p):
    # To the viewport's corners and back in a long drag of D.
    vw, vh = p.b.eval("[innerWidth, innerHeight]")
    left, top, width, height = p.rect("#gamen")
    corner = lambda vx, vy: (math.floor((vx - left) * W / width), math.floor((vy - top) * H / height))
    far = [corner(0, 0), corner(vw - 1, vh - 1), corner(0, vh - 1), corner(vw - 1, 0)]
    p.drag([(550, 350)] + far + [(400, 300)])
    p.agree("after a drag to the viewport's corners")
    if p.b.name == "chromium":
        # Far outside the viewport, as only the DevTools protocol can send:
        # D (now at (400, 300)) goes a hundred thousand pixels away and back.
        src = p.rect("#gamen")
        (vx, vy), (px, py) = p.canvas_point(400, 300, src)
        cmd = p.b.command
        cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": vx, "y": vy, "buttons": 0})
        cmd("Input.dispatchMouseEvent", {"type": "mousePressed", "x": vx, "y": vy,
                                         "button": "left", "buttons": 1, "clickCount": 1})
        p.native.add("move %d %d" % (px, py))
        p.native.add("press %d %d" % (px, py))
        for fx, fy in ((-100000, -100000), (100000, 100000), (vx, vy)):
            cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": fx, "y": fy,
                                             "button": "left", "buttons": 1})
            p.native.add("move %d %d" % (math.floor((fx - src[0]) * W / src[2]),
                                         math.floor((fy - src[1]) * H / src[3])))
            p.settle()
            if fx == 100000:
                want = p.agree("with the pointer a hundred thousand pixels away")
                check(want["D"][0] > 10000, "the core's D did not go far: %s" % want["D"])
        cmd("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": vx, "y": vy,
                                         "button": "left", "buttons": 0, "clickCount": 1})
        p.native.add("release %d %d" % (px, py))
        p.settle()
        p.agree("after moves a hundred thousand pixels away and back")
    else:
        print("  (%s: pointer moves beyond the viewport are refused by WebDriver; skipped)"
              % p.b.name)
    # Bursts without a pause: forty clicks on 方眼, seven on メモ, five on 直線.
    p.click("Command4", times=40)
    p.click("Command3", times=7)
    p.click("Command5", times=5)
    p.agree("after bursts of clicks")
    frames = p.b.eval("kusabi.frames")
    p.click("Command4")
    p.agree("one more click after the bursts")
    check(p.b.eval("kusabi.frames") > frames, "no frame presented after the bursts")


def exit_and_restart(p):
    p.drag([(600, 150), (500, 120)])
    p.click("Command4")
    p.agree("before 終了")
    p.click("Command2", native=False)
    p.b.wait_until("!document.getElementById('ended').hidden", 5, "the page that says it ended")
    ended = p.b.eval("(() => { const w = document.getElementById('window'),"
                     " e = document.getElementById('ended'), r = document.getElementById('restart');"
                     " return {window: w.getClientRects().length, text: e.textContent,"
                     " restart: r && r.textContent, focused: document.activeElement === r}; })()")
    check(ended["window"] == 0, "the window is still laid out after 終了")
    check("終了しました" in ended["text"] and ended["restart"] == "もう一度はじめる",
          "the ended page reads %r, its button %r" % (ended["text"], ended["restart"]))
    # Where the canvas's white was, the screen now shows the ended page.
    shot = p.b.screenshot()
    spots = [(x, y) for x in range(30, 800, 70) for y in range(20, 130, 50)]
    white = sum(1 for x, y in spots if shot.rgb(10 + x, 50 + y) == WHITE)
    check(white == 0, "%d of %d spots of the blank canvas still white after 終了" % (white, len(spots)))
    p.click("restart", native=False)
    p.native.reset()  # a fresh program
    want = p.agree("after もう一度はじめる")
    check(want["state"]["gridOn"] == 0 and want["A"] == [600, 150], "the core's fresh start")


def fit_and_grab(p, width, height, pointer_type):
    p.b.eval("1")
    vw, vh = p.b.eval("[innerWidth, innerHeight]")
    left, top, w, h = p.rect("#window")
    check(abs(w / 917 - h / 687) < 0.002, "#window is scaled unevenly: %.1f x %.1f" % (w, h))
    scale = w / 917
    fit = min(vw / 917, vh / 687)
    check(scale <= fit + 0.002 and scale >= 0.95 * fit,
          "at %d x %d #window is scaled %.3f, the viewport fits %.3f" % (vw, vh, scale, fit))
    check(abs(left + w / 2 - vw / 2) <= 1 and abs(top + h / 2 - vh / 2) <= 1,
          "#window is not centred: %s in %d x %d" % ((left, top, w, h), vw, vh))
    seen = {}

    def during():
        seen.update(p.b.eval("({s: kusabi.state(), y: window.scrollY, x: window.scrollX,"
                             " zoom: window.visualViewport ? visualViewport.scale : 1})"))

    # Diagonal up and to the left: the direction a page would pan.
    mapped = p.drag([(600, 150), (570, 130), (520, 100), (480, 60)], pointer_type, hold=during)
    check(abs(mapped[0][0] - 600) <= 1 and abs(mapped[0][1] - 150) <= 1,
          "vertex A's on-screen point maps to canvas %s" % (mapped[0],))
    check(seen["s"]["dragTarget"] == 1, "a %s press on A's on-screen point grabbed %s"
          % (pointer_type, seen["s"]["dragTarget"]))
    check((seen["x"], seen["y"], seen["zoom"]) == (0, 0, 1),
          "the page scrolled or zoomed while dragging: %s" % seen)
    want = p.agree("after the drag at %d x %d" % (vw, vh))
    check(want["A"] != [600, 150], "the core's A did not follow the drag")
    check(p.b.eval("[window.scrollX, window.scrollY, window.visualViewport ?"
                   " visualViewport.scale : 1]") == [0, 0, 1], "the page scrolled or zoomed")


# WebKitWebDriver releases every button as the left one and keeps the
# right or middle one held, so the page gets a left click after it.
WEBKIT_BUTTONS = "WebKit's driver releases the right and middle buttons as the left one"


def right_and_middle(p):
    # The right button clears the bitmap and repaints the sectors, the
    # middle one does nothing, in every mode, and neither grabs a vertex.
    if p.b.name == "webkit":
        raise browsers.Unsupported(WEBKIT_BUTTONS)
    p.click("Check3")  # nonClear: a drag leaves every earlier sector
    p.drag([(600, 150), (630, 170), (660, 190), (680, 200)])
    p.agree("after a drag with nonClear")
    trail = p.gamen_rgb()
    p.drag([(300, 300)], button=1)
    p.agree("after a middle click")
    check(p.gamen_rgb() == trail, "a middle click changed the bitmap")
    p.drag([(680, 200), (700, 240), (720, 260)], button=1)
    want = p.agree("after a middle drag from A")
    check(want["A"] == [680, 200], "a middle drag moved A in the core")
    p.drag([(300, 300)], button=2)
    p.agree("after a right click")
    check(p.gamen_rgb() != trail, "a right click left the trail of sectors")
    p.drag([(680, 200), (700, 240), (720, 260)], button=2)
    want = p.agree("after a right drag from A")
    check(want["A"] == [680, 200], "a right drag moved A in the core")
    p.click("Command3")
    p.drag([(100, 100), (200, 100), (300, 100)])
    p.agree("after a memo stroke")
    stroke = p.gamen_rgb()
    p.drag([(100, 200), (200, 200), (300, 200)], button=1)
    p.agree("after a middle drag with the memo pen")
    check(p.gamen_rgb() == stroke, "a middle drag with the memo pen changed the bitmap")
    p.drag([(400, 400)], button=2)
    p.agree("after a right click with the memo pen")
    check(p.gamen_rgb() != stroke, "a right click with the memo pen left the stroke")


SELECTED = "(() => { const s = getSelection(); return s ? s.toString() : ''; })()"


def window_point(p, x, y):
    """The viewport point over window pixel (x, y)."""
    left, top, width, height = p.rect("#window")
    return int(left + (x + 0.5) * width / 917), int(top + (y + 0.5) * height / 687)


def centre(p, element_id):
    left, top, width, height = p.rect("#" + element_id)
    return int(left + width / 2), int(top + height / 2)


def mouse(p, *actions):
    src = p.pointer("mouse")
    src["actions"] = list(actions)
    p.b.actions([src])
    p.settle()


def presses(x, y, times, button=0):
    out = [{"type": "pointerMove", "x": x, "y": y, "duration": 0}]
    for _ in range(times):
        out += [{"type": "pointerDown", "button": button}, {"type": "pointerUp", "button": button}]
    return out


def nothing_selectable(p):
    p.click("Check2")  # the values show
    title = next(r["id"] for r in p.layout if r["caption"] == "くさび形の角")
    x, y = centre(p, "Label5_0")
    mouse(p, *presses(x, y, 2))
    check(p.b.eval(SELECTED) == "", "a double-click on a value selects %r" % p.b.eval(SELECTED))
    x, y = centre(p, title)
    mouse(p, *presses(x, y, 3))
    check(p.b.eval(SELECTED) == "", "a triple-click on the title selects %r" % p.b.eval(SELECTED))
    # From the panel's corner along the top row to the window's left edge.
    path = [window_point(p, *q) for q in ((914, 684), (914, 200), (860, 20), (100, 20), (2, 5))]
    mouse(p, {"type": "pointerMove", "x": path[0][0], "y": path[0][1], "duration": 0},
          {"type": "pointerDown", "button": 0},
          *[{"type": "pointerMove", "x": vx, "y": vy, "duration": 0} for vx, vy in path[1:]],
          {"type": "pointerUp", "button": 0})
    check(p.b.eval(SELECTED) == "", "a drag from the panel selects %r" % p.b.eval(SELECTED))
    p.b.eval("(document.activeElement && document.activeElement.blur(), 1)")
    p.b.actions([{"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": "\ue009"}, {"type": "keyDown", "value": "a"},
        {"type": "keyUp", "value": "a"}, {"type": "keyUp", "value": "\ue009"}]}])
    check(p.b.eval(SELECTED) == "", "Ctrl+A selects %r" % p.b.eval(SELECTED)[:80])
    p.drag([(600, 150), (650, 200)])
    p.agree("after a drag on the canvas")
    check(p.b.eval(SELECTED) == "", "after a drag on the canvas, %r is selected"
          % p.b.eval(SELECTED))
    # The name field is still a text field: typed into, and selected by a drag.
    watch_print(p)
    open_name_dialog(p)
    p.b.type_text("nameInput", "さくら")
    left, top, width, height = p.rect("#nameInput")
    mouse(p, {"type": "pointerMove", "x": int(left + width - 4), "y": int(top + height / 2),
              "duration": 0},
          {"type": "pointerDown", "button": 0},
          {"type": "pointerMove", "x": int(left + 1), "y": int(top + height / 2), "duration": 0},
          {"type": "pointerUp", "button": 0})
    got = p.b.eval("(() => { const i = document.getElementById('nameInput');"
                   " return [i.value, i.selectionStart, i.selectionEnd]; })()")
    check(got == ["さくら", 0, 3], "the name field, dragged across: value, selection %s" % got)
    p.b.eval("(() => { const i = document.getElementById('nameInput'); i.focus();"
             " i.setSelectionRange(3, 3); return 1; })()")
    p.b.actions([{"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": "\ue009"}, {"type": "keyDown", "value": "a"},
        {"type": "keyUp", "value": "a"}, {"type": "keyUp", "value": "\ue009"}]}])
    got = p.b.eval("(() => { const i = document.getElementById('nameInput');"
                   " return [i.value, i.selectionStart, i.selectionEnd]; })()")
    check(got == ["さくら", 0, 3], "the name field after Ctrl+A: value, selection %s" % got)
    p.click("nameCancel", native=False)
    p.native.add("answer ")
    p.native.add("click Command6 -1")
    p.agree("after the prompt is cancelled")


# Every contextmenu event the page gets: where, and whether its default
# (the browser's menu) was refused.
WATCH_MENUS = ("(() => { window.__menus = []; window.addEventListener('contextmenu', (e) =>"
               " __menus.push([((e.target.closest && e.target.closest('[id]')) || {}).id,"
               " e.defaultPrevented])); return 1; })()")


# The menu events of a right click at each point, for a driver that cannot
# play one: whether the page refused each.
MENU_EVENTS = """((points) => points.map(([x, y]) => {
  const e = document.elementFromPoint(x, y);
  const refused = !e.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true,
      cancelable: true, button: 2, buttons: 2, clientX: x, clientY: y}));
  return [(e.closest('[id]') || {}).id, refused];
}))(%s)"""


def no_browser_menu(p):
    p.click("Check2")
    title = next(r["id"] for r in p.layout if r["caption"] == "くさび形の角")
    spots = [centre(p, i) for i in (title, "Label5_0", "Command4", "Check3", "Option3_0")]
    spots += [window_point(p, 914, 684), window_point(p, 2, 2)]
    if p.b.name == "webkit":
        print("  (%s; the page's menu events dispatched instead)" % WEBKIT_BUTTONS)
        menus = p.b.eval(MENU_EVENTS % json.dumps(spots + [p.canvas_point(300, 300)[0]]))
        check(all(m[1] for m in menus), "the browser's menu was let open at %s"
              % [m[0] for m in menus if not m[1]])
        return
    p.b.eval(WATCH_MENUS)
    for x, y in spots:
        mouse(p, *presses(x, y, 1, button=2))
    p.drag([(300, 300)], button=2)  # on the canvas it clears, as the core says
    p.agree("after right clicks over the window")
    menus = p.b.eval("__menus")
    if not menus:
        raise browsers.Unsupported("the driver's right clicks raise no contextmenu event")
    check(len(menus) == len(spots) + 1 and all(m[1] for m in menus),
          "%d right clicks; the browser's menu was let open at %s"
          % (len(spots) + 1, [m[0] for m in menus if not m[1]] or "none, but %d events" % len(menus)))
    if p.b.name != "chromium":
        # A menu left open in Firefox's or WebKit's session takes the next input.
        print("  (%s: the name field's own menu is left to Chromium)" % p.b.name)
        return
    watch_print(p)
    open_name_dialog(p)
    mouse(p, *presses(*centre(p, "nameInput"), 1, button=2))
    last = p.b.eval("__menus")[-1]
    check(last == ["nameInput", False], "the name field's menu (for pasting): %s" % last)


def print_key(p):
    # Ctrl+P (⌘P) is 印刷: the prompt, then the print with the name; the
    # browser's own print is refused.
    watch_print(p)
    p.b.eval("(() => { window.__keys = []; window.addEventListener('keydown', (e) => {"
             " if (e.key === 'p') __keys.push([e.ctrlKey, e.metaKey, e.defaultPrevented]); });"
             " return 1; })()")
    for n, (modifier, name) in enumerate((("\ue009", "Ctrl+P"), ("\ue03d", "Meta+P"))):
        chord = [{"type": "keyDown", "value": modifier}, {"type": "keyDown", "value": "p"},
                 {"type": "keyUp", "value": "p"}, {"type": "keyUp", "value": modifier}]
        p.b.actions([{"type": "key", "id": "keyboard", "actions": chord}])
        p.settle()
        keys = p.b.eval("__keys")
        check(len(keys) == 2 * n + 1, "%s: the page saw %s" % (name, keys))
        if name == "Meta+P" and not keys[-1][1]:
            print("  (%s: its Meta key is no metaKey; Meta+P skipped)" % p.b.name)
            break
        check(keys[-1][2], "%s: the browser's own print was let through" % name)
        p.b.wait_until("document.getElementById('nameDialog').open", 5, "the prompt after " + name)
        p.native.add("answer 花子%d" % n)
        p.native.add("click Command6 -1")
        # Again while the prompt is open: the same prompt, no second one.
        p.b.actions([{"type": "key", "id": "keyboard", "actions": chord}])
        p.settle()
        check(p.b.eval("__keys")[-1][2], "%s at the prompt: the browser's print let through" % name)
        check(p.b.eval("window.__prints") == n, "%s printed before the name was given" % name)
        p.b.type_text("nameInput", "花子%d" % n)
        p.keys("\ue007")
        p.b.wait_until("!document.getElementById('nameDialog').open", 5, "the prompt to close")
        p.b.wait_until("window.__prints === %d" % (n + 1), 5, "the print after " + name)
        want = p.agree("after %s and a name" % name)
        check(want["name"] == "名前：花子%d" % n and len(want["asked"]) == n + 1,
              "the core's label %r after %d prompts" % (want["name"], len(want["asked"])))


def dialogs_scaled(p):
    # The prompt and the message read at the window's scale, as its 12-px
    # captions do: 16 px at scale 1.
    scale = p.rect("#window")[2] / 917
    vw, vh = p.b.eval("[innerWidth, innerHeight]")
    parts = {"nameDialog": ["nameTitle", "namePrompt", "nameInput", "nameOk", "nameCancel"],
             "messageDialog": ["messageTitle", "messageText", "messageOk"]}
    sizes = ("((ids) => ids.map((id) => parseFloat(getComputedStyle("
             "document.getElementById(id)).fontSize)))(%s)")
    for dialog, ids in parts.items():
        if dialog == "nameDialog":
            open_name_dialog(p)
        else:
            p.b.eval("Module.kusabiShell.message('プリンターが応答しないため、印刷できませんでした。',"
                     " false), 1")
            p.b.wait_until("document.getElementById('messageDialog').open", 5, "the message")
        got = p.b.eval(sizes % json.dumps(ids))
        check(all(abs(g - 16 * scale) < 0.6 for g in got),
              "at %d x %d (scale %.2f) %s's text is %s px, not %.1f" % (
                  vw, vh, scale, dialog, got, 16 * scale))
        left, top, width, height = p.rect("#" + dialog)
        check(width >= 320 * scale - 1 and left >= 0 and top >= 0 and left + width <= vw
              and top + height <= vh, "at %d x %d %s is %s" % (vw, vh, dialog,
                                                               (left, top, width, height)))
        ok = "nameCancel" if dialog == "nameDialog" else "messageOk"
        p.click(ok, native=False)
        p.b.wait_until("!document.getElementById(%s).open" % json.dumps(dialog), 5, "to close")
    p.native.add("answer ")
    p.native.add("click Command6 -1")
    p.agree("after the scaled dialogs")


def nul_in_name(p):
    # A NUL pasted into the field: the label shows the name on both sides of
    # it, as the desktop's does, and is as wide as the name without it.
    watch_print(p)
    widths = []
    for name in ("ab\0cd", "abcd"):
        open_name_dialog(p)
        p.b.eval("(() => { const i = document.getElementById('nameInput');"
                 " i.value = %s; i.dispatchEvent(new Event('input')); return 1; })()"
                 % json.dumps(name))
        check(p.b.eval("document.getElementById('nameInput').value") == name,
              "the field does not hold %r" % name)
        p.native.add("answer " + name)
        p.native.add("click Command6 -1")
        p.click("nameOk", native=False)
        p.b.wait_until("!document.getElementById('nameDialog').open", 5, "the prompt to close")
        p.settle()
        want = p.agree("after the name %r" % name)
        check(want["name"] == "名前：abcd", "the core's label after %r: %r" % (name, want["name"]))
        widths.append(p.rect("#Label7")[2])
    check(widths[0] == widths[1], "the label is %.1f px wide with the NUL, %.1f without" % tuple(widths))


# A name typed with an input method, converted in two segments, each
# confirmed by an Enter: the answer is the name whole, and only the Enter
# after the conversion answers. Each entry: the reading, the converted
# text, and whether its Enter comes inside the composition (as most
# browsers send it) or just after it with key code 229 (as Safari does).
SEGMENTS = [("やまだ", "山田", "inside"), ("はなこ", "花子", "after")]

COMPOSE = """((segments) => {
  const i = document.getElementById('nameInput');
  i.focus();
  const enter = (composing) => {
    const e = new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter', isComposing: composing,
                                            bubbles: true, cancelable: true});
    Object.defineProperty(e, 'keyCode', {get: () => 229});
    Object.defineProperty(e, 'which', {get: () => 229});
    i.dispatchEvent(e);
  };
  const compose = (type, data) => i.dispatchEvent(new CompositionEvent(type, {data, bubbles: true}));
  for (const [reading, converted, when] of segments) {
    const before = i.value;
    compose('compositionstart', '');
    for (const text of [reading, converted]) {
      i.value = before + text;
      compose('compositionupdate', text);
      i.dispatchEvent(new InputEvent('input', {data: text, isComposing: true, bubbles: true}));
    }
    if (when === 'inside') enter(true);
    compose('compositionend', converted);
    if (when === 'after') enter(false);
    if (!document.getElementById('nameDialog').open) return i.value;
  }
  return null;
})(%s)"""


def input_method_name(p):
    watch_print(p)
    open_name_dialog(p)
    name = "".join(s[1] for s in SEGMENTS)
    if p.b.name == "chromium":
        # The browser's own composition, as an input method drives it.
        p.b.eval("(() => { window.__enters = []; document.getElementById('nameInput')"
                 ".addEventListener('keydown', (e) => { if (e.key === 'Enter')"
                 " __enters.push(e.isComposing); }); return 1; })()")
        for reading, converted, _ in SEGMENTS:
            cmd = p.b.command
            cmd("Input.imeSetComposition", {"text": reading, "selectionStart": len(reading),
                                            "selectionEnd": len(reading)})
            cmd("Input.imeSetComposition", {"text": converted, "selectionStart": len(converted),
                                            "selectionEnd": len(converted)})
            cmd("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Enter", "code": "Enter",
                                           "windowsVirtualKeyCode": 13})
            cmd("Input.insertText", {"text": converted})
            cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Enter", "code": "Enter",
                                           "windowsVirtualKeyCode": 13})
            p.settle()
            check(p.b.eval("document.getElementById('nameDialog').open"),
                  "the Enter converting %s answered the prompt with %r" % (
                      converted, p.b.eval("document.getElementById('nameInput').value")))
        check(p.b.eval("__enters") == [True, True],
              "the Enters inside the composition were seen as %s" % p.b.eval("__enters"))
        check(p.b.eval("document.getElementById('nameInput').value") == name,
              "the field holds %r" % p.b.eval("document.getElementById('nameInput').value"))
    else:
        print("  (%s: its driver has no input method; composition events dispatched)" % p.b.name)
    # Composition and key events as each engine's input methods send them.
    p.b.eval("(() => { document.getElementById('nameInput').value = ''; return 1; })()")
    cut = p.b.eval(COMPOSE % json.dumps(SEGMENTS))
    check(cut is None, "an Enter inside a conversion answered the prompt with %r" % cut)
    check(p.b.eval("document.getElementById('nameInput').value") == name, "the field holds %r"
          % p.b.eval("document.getElementById('nameInput').value"))
    p.native.add("answer " + name)
    p.native.add("click Command6 -1")
    p.keys("\ue007")  # the Enter after the conversion answers
    p.b.wait_until("!document.getElementById('nameDialog').open", 5, "Enter to answer")
    p.settle()
    want = p.agree("after a name converted in two segments")
    check(want["name"] == "名前：" + name, "the core's label: %r" % want["name"])


TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "input", "cases.txt")
KEYS = {"space": (" ", "Space", 32, " "), "enter": ("Enter", "Enter", 13, "\r"),
        "left": ("ArrowLeft", "ArrowLeft", 37, ""), "up": ("ArrowUp", "ArrowUp", 38, ""),
        "right": ("ArrowRight", "ArrowRight", 39, ""), "down": ("ArrowDown", "ArrowDown", 40, ""),
        "a": ("a", "KeyA", 65, "a"), "d": ("d", "KeyD", 68, "d"), "tab": ("Tab", "Tab", 9, "")}
BITS = {"left": 1, "right": 2, "middle": 4, "back": 8, "forward": 16}


def read_table():
    cases = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("case "):
                cases.append((line[5:], []))
            elif cases:
                cases[-1][1].append(line)
    return cases


W3C_KEYS = {"space": " ", "enter": "\ue007", "left": "\ue012", "up": "\ue013",
            "right": "\ue014", "down": "\ue015", "a": "a", "d": "d", "tab": "\ue004"}
W3C_SHIFT = "\ue008"
W3C_BUTTONS = {"left": 0, "middle": 1, "right": 2, "back": 3, "forward": 4}


class DevToolsInput:
    """The table's raw input through the DevTools protocol: mouse and pen
    events with any button and fractional positions, touch points, keys with
    their repeat flag."""

    def __init__(self, p):
        self.p, self.fingers = p, {}

    def pointer(self, kind, pid, what, button, bits, x, y):
        cmd = self.p.b.command
        if kind == "touch":
            if what == "up":
                self.fingers.pop(pid, None)
            else:
                self.fingers[pid] = (x, y)
            cmd("Input.dispatchTouchEvent", {
                "type": {"down": "touchStart", "move": "touchMove", "up": "touchEnd"}[what],
                "touchPoints": [{"x": fx, "y": fy, "id": int(f)}
                                for f, (fx, fy) in self.fingers.items()]})
            return
        names = [n for n, b in BITS.items() if bits & b]
        cmd("Input.dispatchMouseEvent", {
            "type": {"down": "mousePressed", "move": "mouseMoved", "up": "mouseReleased"}[what],
            "x": x, "y": y, "button": button or (names[0] if names else "none"),
            "buttons": bits, "clickCount": 1, "pointerType": kind})

    def key(self, what, name, repeat, shift=False):
        key, code, vk, text = KEYS[name]
        event = {"type": "keyDown" if what == "down" else "keyUp", "key": key, "code": code,
                 "windowsVirtualKeyCode": vk, "autoRepeat": repeat, "modifiers": 8 if shift else 0}
        if what == "down" and text:
            event["text"] = text
        self.p.b.command("Input.dispatchKeyEvent", event)

    def clicks(self, points):
        # Sent together, without waiting for each, so the taps come within
        # one frame, before the page shows the first.
        b = self.p.b
        sent = []
        for x, y in points:
            for kind, buttons in (("mouseMoved", 0), ("mousePressed", 1), ("mouseReleased", 0)):
                b._next += 1
                sent.append(b._next)
                b._send({"id": b._next, "sessionId": b.session, "method": "Input.dispatchMouseEvent",
                         "params": {"type": kind, "x": x, "y": y, "buttons": buttons,
                                    "button": "none" if kind == "mouseMoved" else "left",
                                    "clickCount": 1}})
        while sent:
            reply = b._receive()
            if reply.get("id") in sent:
                sent.remove(reply["id"])
            else:
                b.events.append(reply)

    def done(self):
        pass


class WebDriverInput:
    """The same through WebDriver's actions (Firefox, WebKit): whole CSS
    pixels; each pointer and the keyboard keep what they hold from one step
    to the next, and a key pressed again while held is its repeat."""

    def __init__(self, p):
        self.p = p

    def pointer(self, kind, pid, what, button, bits, x, y):
        src = {"type": "pointer", "id": "%s-%s" % (kind, pid),
               "parameters": {"pointerType": kind}, "actions": [
                   {"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0}]}
        if what != "move":
            src["actions"].append({"type": "pointerDown" if what == "down" else "pointerUp",
                                   "button": W3C_BUTTONS[button]})
        self.p.b.actions([src], release=False)

    def key(self, what, name, repeat, shift=False):
        keys = [{"type": "keyDown" if what == "down" else "keyUp", "value": W3C_KEYS[name]}]
        if shift:
            keys = [{"type": "keyDown", "value": W3C_SHIFT}] + keys + [{"type": "keyUp", "value": W3C_SHIFT}]
        self.p.b.actions([{"type": "key", "id": "keyboard", "actions": keys}], release=False)

    def clicks(self, points):
        src = self.p.pointer("mouse")
        for x, y in points:
            src["actions"] += [{"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0},
                               {"type": "pointerDown", "button": 0},
                               {"type": "pointerUp", "button": 0}]
        self.p.b.actions([src], release=False)

    def done(self):
        self.p.b.actions([{"type": "key", "id": "keyboard", "actions": []}], release=True)


def unplayable(engine, steps):
    """Why this engine's driver cannot play the case; None when it can."""
    pointers = [l.split() for l in steps if l.startswith("pointer")]
    if any(w[2] == "eraser" for w in pointers):
        return "no driver sends a pen's eraser end"
    if engine == "chromium":
        return None
    if engine == "webkit" and any(l.startswith("key") and l.split()[2] == "gamen"
                                  and "repeat" in l.split()[4:] for l in steps):
        return "WebKit's driver sends no repeat of a held key"
    if any("." in v for w in pointers for v in w[-2:]):
        return "WebDriver moves to whole CSS pixels only"
    if engine == "webkit" and any(w[2] in ("touch", "pen") for w in pointers):
        return "WebKit's driver sends touch and pen actions as the mouse"
    if engine == "firefox" and any(w[2] == "pen" for w in pointers):
        return "Firefox's driver has no pen actions"
    return None


def play_case(p, steps):
    """One case of the input table with real input events. Each line goes to
    the native core too, which checks the expectations; at each one the page
    must agree with it."""
    left, top, width, height = p.rect("#gamen")
    url = p.b.eval("location.href")
    device = DevToolsInput(p) if p.b.name == "chromium" else WebDriverInput(p)
    held = {}
    at = lambda x, y: (left + float(x) * width / W, top + float(y) * height / H)
    taps = []

    def tap_now():
        if taps:
            device.clicks(taps)
            del taps[:]
            p.settle()

    for line in steps:
        w = line.split()
        if w[0] != "click":
            tap_now()
        if w[0] == "pointer":
            kind, pid, what = w[2], w[3], w[1]
            x, y = at(*(w[4:6] if what == "move" else w[5:7]))
            button = None if what == "move" else w[4]
            bits = held.get((kind, pid), 0)
            if what == "down":
                bits |= BITS[button]
            elif what == "up":
                bits &= ~BITS[button]
            held[(kind, pid)] = bits
            device.pointer(kind, pid, what, button, bits, x, y)
            p.settle()  # the browser would merge moves within a frame
        elif w[0] == "focus":
            # As Tab gives it: from the control before it in the reading order.
            p.b.eval("document.getElementById('Command4').focus(), 1")
            device.key("down", "tab", False)
            device.key("up", "tab", False)
            check(p.b.eval("document.activeElement.id") == "gamenFrame",
                  "Tab from 方眼 reached %s" % p.b.eval("document.activeElement.id"))
        elif w[0] == "key" and w[2] == "gamen":
            device.key(w[1], w[3], "repeat" in w[4:], "shift" in w[4:])
        elif w[0] == "key":
            p.b.eval("(() => { const e = document.getElementById(%s);"
                     " (e.matches('button') ? e : e.querySelector('input')).focus(); return 1; })()"
                     % json.dumps(w[2]))
            device.key(w[1], w[3], len(w) > 4)
        elif w[0] == "click":
            l, t, cw, ch = p.rect("#" + w[1])
            taps.append((int(l + cw / 2), int(t + ch / 2)))
        elif w[0] == "answer":
            p.b.wait_until("document.getElementById('nameDialog').open", 5, "the name prompt")
            p.b.eval("document.getElementById('nameCancel').click()")
        p.native.add(line)
        if w[0] == "expect":
            p.settle()
            check(p.b.eval("location.href") == url, "the page went to %s" % p.b.eval("location.href"))
            p.agree(line)
    tap_now()
    device.done()


TAB, ENTER, SHIFT = "\ue004", "\ue007", "\ue008"
ARROWS = {"left": "\ue012", "up": "\ue013", "right": "\ue014", "down": "\ue015"}
VALUES = "∠A 41度、∠B 35度、∠C 56度、∠D 132度"


def focused(p):
    return p.b.eval("(() => { const e = document.activeElement;"
                    " const c = e && e.closest('[id]'); return c ? c.id : null; })()")


def tab_to(p, target):
    """Tab, and only Tab, until the focus is on the target."""
    for _ in range(40):
        if focused(p) == target:
            return
        p.keys(TAB)
    raise Failure("Tab never reached %s (at %s)" % (target, focused(p)))


def press_key(p, name, control, shift=False):
    """One key pressed and released on the focused control or canvas, and the
    same line for the native core."""
    value = ARROWS.get(name, {"space": " ", "enter": ENTER}.get(name, name))
    keys = [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
    if shift:
        keys = [{"type": "keyDown", "value": SHIFT}] + keys + [{"type": "keyUp", "value": SHIFT}]
    p.b.actions([{"type": "key", "id": "keyboard", "actions": keys}])
    for what in ("down", "up"):
        p.native.add("key %s %s %s%s" % (what, control, name, " shift" if shift else ""))
    p.settle()


def heard(p):
    """What a screen reader finds on the canvas and in the status region: the
    accessibility tree's description in Chromium, the attributes the tree is
    built from elsewhere."""
    if p.b.name == "chromium":
        said = [n.get("name", {}).get("value", "") for n in p.b.ax_tree()
                if n.get("role", {}).get("value") == "status"]
        texts = [n.get("name", {}).get("value", "") for n in p.b.ax_tree()
                 if n.get("role", {}).get("value") in ("StaticText", "text")]
        status = p.b.eval("document.getElementById('status').textContent")
        check(said, "no status region in the accessibility tree")
        check(not status.strip("\u200b") or any(status.strip("\u200b") in t for t in texts),
              "the status text %r is not in the accessibility tree" % status)
        return p.b.description("gamenFrame"), status.strip("\u200b")
    return (p.b.eval("document.getElementById('gamenFrame').getAttribute('aria-description')"),
            p.b.eval("document.getElementById('status').textContent").strip("\u200b"))


def keyboard_lesson(p):
    """The whole lesson with the keyboard alone: Tab to the canvas, choose and
    move A and D, show the values and hear them, an example, print with a
    name, 初期画面."""
    p.b.eval("document.activeElement && document.activeElement.blur(), 1")
    tab_to(p, "gamenFrame")
    p.native.add("focus gamen")
    described, _ = heard(p)
    check("矢印キー" in described and "度" not in described,
          "the canvas's description with the panel hidden: %r" % described)
    for _ in range(3):
        press_key(p, "right", "gamen")
    press_key(p, "d", "gamen")
    press_key(p, "left", "gamen", shift=True)
    want = p.agree("A and D moved by the keyboard")
    check(want["A"] == [603, 150] and want["D"][0] == 540, "the core has A %s, D %s"
          % (want["A"], want["D"]))
    _, said = heard(p)
    check("度" not in said, "a value was announced with the panel hidden: %r" % said)
    tab_to(p, "Check2")
    press_key(p, "space", "Check2")
    want = p.agree("the panel shown with Space")
    values = "、".join("∠%s%s度" % (v, c) for v, c in zip("ABCD", want["captions"]))
    described, said = heard(p)
    check(said == values, "the panel's tick announced %r, want %r" % (said, values))
    check(described.startswith(values), "the description %r lacks the values" % described)
    p.b.actions([{"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": SHIFT}, {"type": "keyDown", "value": TAB},
        {"type": "keyUp", "value": TAB}, {"type": "keyUp", "value": SHIFT}]}])
    check(focused(p) == "gamenFrame", "Shift+Tab from angle went to %s" % focused(p))
    press_key(p, "up", "gamen", shift=True)
    want = p.agree("D moved with the panel shown")
    values = "、".join("∠%s%s度" % (v, c) for v, c in zip("ABCD", want["captions"]))
    described, said = heard(p)
    check(said == values and described.startswith(values),
          "after the move: said %r, described %r, want %r" % (said, described, values))
    tab_to(p, "Option3_1")
    press_key(p, "space", "Option3_1")
    want = p.agree("an example chosen with Space")
    check(want["A"] == [564, 117], "the example put A at %s" % want["A"])
    if p.b.name != "webkit":  # WebKit's driver has no print command
        watch_print(p)
        tab_to(p, "Command6")
        press_key(p, "enter", "Command6")
        p.b.wait_until("document.getElementById('nameDialog').open", 5, "the name prompt")
        p.keys(*"sakura")
        p.keys(ENTER)
        p.native.add("answer sakura")
        p.b.wait_until("window.__prints >= 1", 5, "window.print()")
        want = p.agree("printed with a name")
        check(want["name"] == "名前：sakura", "the core's name label: %r" % want["name"])
    tab_to(p, "Command1")
    press_key(p, "enter", "Command1")
    want = p.agree("初期画面 with Enter")
    check(want["A"] == [600, 150], "初期画面 left A at %s" % want["A"])
    _, said = heard(p)
    check(said == "初期画面。" + VALUES, "初期画面 announced %r" % said)
    p.expect_no_errors()


def input_table(p):
    failed = []
    for n, (name, steps) in enumerate(read_table()):
        if n:
            p.start()
        why = unplayable(p.b.name, steps)
        if why:
            print("  (%s: skipped %r: %s)" % (p.b.name, name, why))
            continue
        try:
            play_case(p, steps)
        except (Failure, browsers.BrowserError) as e:
            failed.append("%s: %s" % (name, e))
    check(not failed, "%d cases:\n  " % len(failed) + "\n  ".join(failed))


SCENARIOS = [
    ("start-up", start_up, {}),
    ("drag A and D with the mouse", drag_mouse, {}),
    ("drag A and D with a finger", drag_touch, {}),
    ("a drag continues outside the canvas", drag_outside, {}),
    ("memo stroke and erasers", memo_and_eraser, {}),
    ("a straight line, its box, unticked", straight_line, {}),
    ("grid on and off", grid, {}),
    ("a drag's drawing does not grow with the overlays shown", drag_cost, {}),
    ("angle panel and the four examples", panel_and_examples, {}),
    ("reset", reset, {}),
    ("the right button clears, the middle one does nothing", right_and_middle, {}),
    ("nothing in the window is selectable; the name field is", nothing_selectable, {}),
    ("no browser menu over the window", no_browser_menu, {}),
    ("Ctrl+P and Meta+P are 印刷", print_key, {}),
    ("a NUL in the name", nul_in_name, {}),
    ("a name converted by an input method", input_method_name, {}),
    ("print to PDF with a name", print_pdf, {}),
    ("a name with markup stays text; cancel and Esc", markup_name, {}),
    ("far coordinates and bursts of clicks", far_and_bursts, {}),
    ("終了, then もう一度はじめる starts afresh", exit_and_restart, {}),
    ("the input table (tests/input/cases.txt)", input_table, {}),
    ("the whole lesson with the keyboard alone", keyboard_lesson, {}),
    ("fit at 1920 x 1080, mouse grab of A",
     lambda p: fit_and_grab(p, 1920, 1080, "mouse"), {"viewport": (1920, 1080)}),
    ("the dialogs at 1920 x 1080 scale with the window", dialogs_scaled,
     {"viewport": (1920, 1080)}),
    ("fit at 844 x 390 sideways phone, finger grab of A, no scroll",
     lambda p: fit_and_grab(p, 844, 390, "touch"), {"viewport": (844, 390), "mobile": True}),
    ("the dialogs at 844 x 390 scale with the window", dialogs_scaled,
     {"viewport": (844, 390), "mobile": True}),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True, choices=sorted(browsers.ENGINES))
    ap.add_argument("--page", required=True)
    ap.add_argument("--expect", required=True)
    ap.add_argument("--only", help="run the scenarios whose name contains this")
    args = ap.parse_args()
    url = page_url(args.page)
    engine = browsers.ENGINES[args.engine]
    browsers.watchdog(160)  # ctest's own limit is 170 s
    failures, started = [], time.monotonic()
    browser = None
    current = None
    try:
        for name, run, opts in SCENARIOS:
            if args.only and args.only not in name:
                continue
            want = opts.get("viewport", (917, 687)), opts.get("mobile", False)
            if browser is None or current != want:
                if browser:
                    browser.close()
                kwargs = {"width": want[0][0], "height": want[0][1], "timeout": 150}
                if want[1] and args.engine == "chromium":
                    kwargs["mobile"] = True
                browser = engine(**kwargs)
                current = want
            p = Page(browser, url, args.expect)

            def step(p=p, run=run):
                p.start()
                run(p)
                p.expect_no_errors()

            if not play(args.engine, name, step, failures):
                break
    finally:
        if browser:
            browser.close()
    print("%s: %d failed, %.1f s" % (args.engine, len(failures), time.monotonic() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
