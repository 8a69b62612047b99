#!/usr/bin/python3
"""The page as it is delivered, before its core runs, against the core.

  1. The file itself (no browser): every control of the window, the letters
     and the canvas's accessible description are in the HTML as a native
     core starts them (web_expect), in reading order, and the start-up
     picture is the core's bitmap pixel for pixel.
  2. In headless Chromium with the core held back (its WebAssembly never
     compiles until the test lets it): the window shows, placed, with the
     core's captions and states; and once the core runs the screen is the
     same (the sides, drawn by the page's canvases then, within a screen
     pixel of the picture's), at several viewports and pixel ratios.
  3. Input given while the core is held back (a click on the angle box, a
     press and drag of A, Space on the focused grid button) is played to it
     once it runs: the state, the controls and the bitmap are as when the
     same input comes after it is ready.
  4. The start itself: the WebAssembly and the core's script are in the file
     compressed; no frame shows the page's background alone; the window is
     styled once before its first frame; and an engine without
     DecompressionStream, createImageBitmap or Uint8Array.fromBase64 starts
     and works the same.
  5. Ready sooner: no canvas is made or drawn on before the core is ready
     (the delivered picture shows it already), and every frame of the
     first drag shows the figure.

usage: startup.py PAGE WEB-EXPECT-PROGRAM"""

import html.parser
import json
import os
import re
import subprocess
import sys
import base64
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browsers import CONVERT, BrowserError, Chromium, Image  # noqa: E402
from page import SHOWN_PIXELS  # noqa: E402

page, expect_program = sys.argv[1], sys.argv[2]
if not os.path.isfile(page):
    sys.exit("startup: %s is missing: build it with make web" % page)
url = "file://" + os.path.abspath(page)
failures = []



def trace_end(c):
    """Ends Chromium's tracing and returns its events, those that came in
    while the test waited for other answers as well."""
    c.command("Tracing.end")
    events = []
    while True:
        m = c._receive()
        if m.get("method") == "Tracing.dataCollected":
            events += m["params"]["value"]
        if m.get("method") == "Tracing.tracingComplete":
            break
    return events + [e for m in c.events if m.get("method") == "Tracing.dataCollected"
                     for e in m["params"]["value"]]

def expect(lines):
    out = subprocess.run([expect_program], input="".join(l + "\n" for l in lines), check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return [json.loads(l) for l in out if l.startswith(("{", "["))]


native, layout = expect(["show", "layout"])

# ---- 1. the file as delivered


class Window(html.parser.HTMLParser):
    """Elements with an id inside div#window: tag, attributes, text."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.depth, self.stack, self.found, self.order = 0, [], {}, []
        self.open = []  # the attributes of each element open around this one

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if a.get("id") == "window":
            self.depth = 1
        elif self.depth:
            self.depth += tag not in ("input", "img", "line", "rect")
        if self.depth and "id" in a:
            e = {"tag": tag, "attrs": a, "text": "", "inputs": [],
                 "parent": self.open[-1] if self.open else {}}
            self.found[a["id"]] = e
            self.order.append(a["id"])
        if self.depth and tag == "input":
            self.stack[-1][1]["inputs"].append(a)
        if self.depth and tag not in ("input", "img", "line", "rect"):
            self.open.append(a)
            self.stack.append((tag, self.found.get(a.get("id"))
                               or (self.stack[-1][1] if self.stack else None)))

    def handle_endtag(self, tag):
        if self.depth and tag not in ("input", "img", "line", "rect"):
            self.stack.pop()
            self.open.pop()
            self.depth -= 1

    def handle_data(self, data):
        if self.stack and self.stack[-1][1] is not None:
            self.stack[-1][1]["text"] += data


with open(page, encoding="utf-8") as f:
    source = f.read()
w = Window()
w.feed(source)
controls = [r["id"] for r in layout]
shown_order = [i for i in w.order if i in set(controls)]
if shown_order != controls:
    failures.append("delivered: controls %s in the HTML, the core's reading order is %s"
                    % (shown_order, controls))
for r in layout:
    e = w.found.get(r["id"])
    want = native["controls"][r["id"]]
    if e is None:
        continue
    a = e["attrs"]
    box = e["inputs"][0] if e["inputs"] else a
    got = {"caption": e["text"], "visible": "hidden" not in a,
           "enabled": "disabled" not in box, "checked": "checked" in box}
    wanted = {"caption": want["caption"], "visible": bool(want["visible"]),
              "enabled": bool(want["enabled"]), "checked": bool(want["checked"])}
    if got != wanted:
        failures.append("delivered: %s is %s, the core starts it %s" % (r["id"], got, wanted))
    style = a.get("style", "")
    if "left:%dpx;top:%dpx" % (r["x"], r["y"]) not in style:
        failures.append("delivered: %s at %r, the layout puts it at %d, %d"
                        % (r["id"], style, r["x"], r["y"]))
    if r["description"] and box.get("aria-description") != r["description"]:
        failures.append("delivered: %s described %r, the core says %r"
                        % (r["id"], box.get("aria-description"), r["description"]))
for name, t in native["texts"].items():
    e = w.found.get(name)
    if e is None:
        failures.append("delivered: no letter %s" % name)
        continue
    got = (e["text"], "hidden" not in e["attrs"])
    if got != (t["caption"], bool(t["visible"])):
        failures.append("delivered: %s is %s, the core starts it %s"
                        % (name, got, (t["caption"], t["visible"])))
    # A letter is placed by the box around it.
    place = "transform:translate(%dpx,%dpx)" % (int(t["left"] // 1), int(t["top"] // 1))
    if bool(t["visible"]) and place not in e["parent"].get("style", ""):
        failures.append("delivered: %s at %r, the core at %s" % (name, e["parent"].get("style"), place))
frame = w.found.get("gamenFrame", {"attrs": {}})["attrs"]
if frame.get("role") != "application" or frame.get("aria-label") != "作図面":
    failures.append("delivered: the drawing surface is %s" % frame)
picture = re.search(r'<img id="startFigure"[^>]*src="data:image/png;base64,([^"]+)"', source)
if not picture:
    failures.append("delivered: no picture of the start-up figure")
else:
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "bitmap.rgb")
        subprocess.run([expect_program], input="bitmap %s\n" % raw, check=True,
                       capture_output=True, text=True)
        with open(raw, "rb") as f:
            bitmap = f.read()
    img = Image.png(base64.b64decode(picture.group(1)))
    if (img.width, img.height) != (802, 626):
        failures.append("delivered: the picture is %d x %d" % (img.width, img.height))
    else:
        wrong = sum(1 for y in range(626) if img.rows[y] != bitmap[y * 802 * 3:(y + 1) * 802 * 3])
        if wrong:
            failures.append("delivered: %d rows of the picture differ from the core's bitmap" % wrong)

# The WebAssembly and the core's script are in the file compressed (zlib, as
# base64): the parser reads a third of their bytes after the window.
for block, what, starts in (("kusabiWasm", "the WebAssembly", b"\0asm"), ("kusabiCore", "the core's script", None)):
    m = re.search(r'<script type="application/octet-stream" id="%s">([^<]*)</script>' % block, source)
    if not m:
        failures.append("delivered: %s is not in the file" % what)
        continue
    packed = base64.b64decode(m.group(1))
    try:
        raw = zlib.decompress(packed)
    except zlib.error as e:
        failures.append("delivered: %s is not compressed (%s)" % (what, e))
        continue
    if starts and not raw.startswith(starts):
        failures.append("delivered: %s inflates to no WebAssembly module" % what)
    if len(packed) > len(raw) // 2:
        failures.append("delivered: %s is %d bytes compressed, of %d" % (what, len(packed), len(raw)))

# ---- 2. and 3. in a browser, the core held back

# Every compile of WebAssembly waits until the test calls __release().
HOLD = """(() => {
  let open;
  const gate = new Promise((r) => { open = r; });
  window.__release = () => { open(); return true; };
  for (const f of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) {
    const real = WebAssembly[f];
    if (real) WebAssembly[f] = (...a) => gate.then(() => real.apply(WebAssembly, a));
  }
})();"""
PAINTED = ("kusabi.ready.then(() => new Promise(r => requestAnimationFrame(() =>"
           " requestAnimationFrame(() => r(true)))))")
SHOWN = """JSON.stringify(%s.map((id) => {
  const el = document.getElementById(id);
  if (!el) return [id, null];
  const input = el.querySelector('input');
  return [id, !el.hidden, !(input || el).disabled, input ? input.checked : false, el.textContent];
}))"""
# The bitmap as the screen shows it: the canvas, or the delivered picture
# until the bitmap first changes.
CANVAS = """(() => {
  const d = """ + SHOWN_PIXELS + """.data;
  let h = 0;
  for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] * 65536 + d[i + 1] * 256 + d[i + 2]) >>> 0;
  return h;
})()"""


def held(c, where):
    """Opens the page with its core held back; False if no window shows."""
    c.command("Page.addScriptToEvaluateOnNewDocument", {"source": HOLD})
    c.open(url)
    try:
        c.wait_until("!!document.getElementById('Command2') && !!window.kusabi", 10, "the window")
    except BrowserError:
        failures.append("%s: no window before the core runs" % where)
        return False
    # Two frames, so that the window has been painted.
    c.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    return True


def near(a, b, x, y, tolerance=64):
    """a's pixel at (x, y) is b's there or at a neighbouring screen pixel."""
    p = a.rgb(x, y)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            if 0 <= x + dx < b.width and 0 <= y + dy < b.height:
                q = b.rgb(x + dx, y + dy)
                if all(abs((p >> s & 255) - (q >> s & 255)) <= tolerance for s in (0, 8, 16)):
                    return True
    return False


expected = [[k, bool(c["visible"]), bool(c["enabled"]), bool(c["checked"]), c["caption"]]
            for k, c in native["controls"].items()]
for width, height, ratio in ((917, 687, 1), (1366, 768, 1.25), (800, 600, 2)):
    where = "%dx%d@%s" % (width, height, ratio)
    with Chromium(width, height, timeout=60) as c:
        c.set_viewport(width, height, ratio)
        if not held(c, where):
            continue
        if c.eval("!!kusabi.live"):
            failures.append("%s: the core ran although it was held back" % where)
        shown = json.loads(c.eval(SHOWN % json.dumps([e[0] for e in expected])))
        for want, got in zip(expected, shown):
            if got != want:
                failures.append("%s, before the core: %s shows %s, the core starts it %s"
                                % (where, want[0], got[1:], want[1:]))
        before = c.screenshot()
        c.eval("__release()")
        if not c.eval(PAINTED):
            failures.append("%s: the core never got ready" % where)
            continue
        errors = c.eval("kusabi.errors")
        if errors:
            failures.append("%s: script errors %s" % (where, errors))
        after = c.screenshot()
    differ = [(x, y) for y in range(before.height) if before.rows[y] != after.rows[y]
              for x in range(before.width) if before.rgb(x, y) != after.rgb(x, y)]
    far = [(x, y) for x, y in differ if not (near(before, after, x, y) and near(after, before, x, y))]
    # (Where a side's edge is drawn by another rasteriser, a stray pixel of
    # its antialiasing may differ more; a side missing or moved is
    # thousands of them.)
    if len(far) > 20:
        failures.append("%s: %d screen pixels differ between the page as delivered and the core's"
                        " (of %d that differ at all), first at %s" % (where, len(far), len(differ), far[:3]))
    if len(differ) > before.width * before.height // 100:
        failures.append("%s: %d screen pixels differ once the core runs" % (where, len(differ)))


# No frame of the page's background alone: from the first frame on, every
# frame the screen shows (Chromium's own screenshots of its frames, at 4x
# CPU throttling so that each step of the start takes frames) shows the
# window, which fills this viewport.
with Chromium(917, 687, timeout=60) as c:
    c.command("Emulation.setCPUThrottlingRate", {"rate": 4})
    c.events = []
    c.command("Tracing.start", {"traceConfig": {"includedCategories": [
        "disabled-by-default-devtools.screenshot", "blink.user_timing", "devtools.timeline",
        "disabled-by-default-devtools.timeline.frame"]}, "transferMode": "ReportEvents"})
    c.open(url)
    c.wait_until("!!(window.kusabi && window.kusabi.ready)", 30, "window.kusabi")
    c.eval("kusabi.ready.then(() => new Promise(r => setTimeout(r, 300)))")
    events = trace_end(c)
shots = sorted((e["ts"], e["args"]["snapshot"]) for e in events if e.get("name") == "Screenshot")
dark = []
for ts, snap in shots:
    mean = subprocess.run(["/usr/bin/convert", "jpg:-", "-colorspace", "gray", "-format", "%[fx:mean]", "info:"],
                          input=base64.b64decode(snap), capture_output=True).stdout
    if float(mean or 0) < 0.5:
        dark.append(round((ts - shots[0][0]) / 1000, 1))
if not shots:
    failures.append("no frames were captured at the start")
if dark:
    failures.append("frames without the window (the page's dark background) at %s ms" % dark)
# The window's elements are styled once before its first frame, not once by
# the first script (the viewport read after the window's markup lays the
# page out) and again for the frame once placed.
shown_mark = next((e for e in events if e.get("name") == "kusabi-shown"), None)
if shown_mark is None:
    failures.append("the page never marked its window shown")
else:
    renderer = shown_mark["pid"]
    commit = min((e["ts"] for e in events if e.get("name") == "Commit" and e.get("ph") == "b"
                  and e["pid"] == renderer and e["ts"] > shown_mark["ts"]), default=None)
    styled = [e for e in events if e.get("name") == "UpdateLayoutTree" and e["pid"] == renderer
              and (commit is None or e["ts"] < commit) and e.get("args", {}).get("elementCount", 0) >= 50]
    if commit is None:
        failures.append("no frame was committed after the window was shown")
    elif len(styled) != 1:
        failures.append("the window was styled %d times before its first frame (elements: %s)"
                        % (len(styled), [e["args"]["elementCount"] for e in styled]))


# Ready sooner: at start the screen already shows the core's picture and
# lines, so no canvas is made, drawn on or given the bitmap before the core
# is ready; the canvases take over at the first change. Every frame of the
# first drag of A (4x throttled, Chromium's screenshots of its frames)
# shows the figure: its blue and red sectors, as many of their pixels as
# before the drag within a half, never a frame without them.
COUNT_CANVAS_WORK = """(() => {
  const work = window.__canvasWork = [];
  const count = (proto, name) => {
    const f = proto[name];
    proto[name] = function (...args) {
      if (!performance.getEntriesByName('kusabi-ready').length) work.push(name);
      return f.apply(this, args);
    };
  };
  count(HTMLCanvasElement.prototype, 'getContext');
  count(CanvasRenderingContext2D.prototype, 'putImageData');
  count(CanvasRenderingContext2D.prototype, 'drawImage');
})();"""


def sectors(jpeg):
    """The blue and red pixels of the drawable area in a frame's screenshot
    (the window fills the 917 x 687 viewport)."""
    r = subprocess.run([CONVERT, "jpg:-", "ppm:-"], input=jpeg, capture_output=True, timeout=60)
    shot = Image.ppm(r.stdout)
    k = shot.width / 917
    n = 0
    for y in range(int(50 * k), int(676 * k)):
        row = shot.rows[y]
        for x in range(int(10 * k), int(812 * k)):
            red, green, blue = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if (blue > red + 60 and blue > green + 60) or (red > green + 60 and red > blue + 60):
                n += 1
    return n


with Chromium(917, 687, timeout=60) as c:
    c.command("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_CANVAS_WORK})
    if not c.open_ready(url):
        failures.append("ready sooner: the page never got ready")
    else:
        work = c.eval("__canvasWork")
        if work:
            failures.append("before ready the page drew what it showed already: %s" % work)
        c.command("Emulation.setCPUThrottlingRate", {"rate": 4})
        c.events = []
        c.command("Tracing.start", {"traceConfig": {"includedCategories": [
            "disabled-by-default-devtools.screenshot"]}, "transferMode": "ReportEvents"})
        c.eval("new Promise(r => setTimeout(r, 200))")
        c.command("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 610, "y": 200})
        path = [(610 - 4 * i, 200 + 3 * i) for i in range(12)]
        for i, (x, y) in enumerate(path):
            t = "mousePressed" if i == 0 else "mouseReleased" if i == len(path) - 1 else "mouseMoved"
            c.command("Input.dispatchMouseEvent", {"type": t, "x": x, "y": y, "button": "left",
                                                   "buttons": 0 if i == len(path) - 1 else 1, "clickCount": 1})
            c.eval("new Promise(r => requestAnimationFrame(() => r(1)))")
        c.eval("new Promise(r => setTimeout(r, 300))")
        events = trace_end(c)
        moved = c.eval("kusabi.state().A")
        if (round(moved["x"]), round(moved["y"])) == (600, 150):
            failures.append("the first drag of A did not move it: %s" % moved)
        shots = [base64.b64decode(snap) for _, snap in
                 sorted((e["ts"], e["args"]["snapshot"]) for e in events if e.get("name") == "Screenshot")]
        counts = [sectors(s) for s in shots]
        if len(counts) < 5:
            failures.append("only %d frames captured during the first drag" % len(counts))
        elif not counts[0]:
            failures.append("no sectors on the screen before the first drag")
        else:
            thin = [(i, n) for i, n in enumerate(counts) if n < counts[0] // 2]
            if thin:
                failures.append("frames of the first drag without the figure (frame, sector pixels, "
                                "%d before): %s" % (counts[0], thin[:5]))


def play(c, steps):
    """The learner's input as the browser gets it, in window pixels at 917 x 687."""
    for step in steps:
        if step[0] == "click":
            r = c.eval("(() => { const e = document.querySelector('#%s input') ||"
                       " document.getElementById('%s'); const b = e.getBoundingClientRect();"
                       " return [b.left + b.width / 2, b.top + b.height / 2]; })()" % (step[1], step[1]))
            for t, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
                c.command("Input.dispatchMouseEvent", {"type": t, "x": r[0], "y": r[1], "button": "left",
                                                       "buttons": buttons, "clickCount": 1})
        elif step[0] == "drag":
            points = step[1]
            c.command("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": points[0][0] + 10,
                                                   "y": points[0][1] + 50})
            for i, (x, y) in enumerate(points):
                t = "mousePressed" if i == 0 else "mouseReleased" if i == len(points) - 1 else "mouseMoved"
                c.command("Input.dispatchMouseEvent", {"type": t, "x": x + 10, "y": y + 50, "button": "left",
                                                       "buttons": 0 if i == len(points) - 1 else 1,
                                                       "clickCount": 1})
        elif step[0] == "key":
            c.eval("document.getElementById('%s').focus(); 1" % step[1])
            for t in ("keyDown", "keyUp"):
                c.command("Input.dispatchKeyEvent", {"type": t, "key": " ", "code": "Space",
                                                     "windowsVirtualKeyCode": 32,
                                                     **({"text": " "} if t == "keyDown" else {})})


def outcome(c):
    c.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    return {"state": c.eval("kusabi.state()"), "canvas": c.eval(CANVAS),
            "controls": json.loads(c.eval(SHOWN % json.dumps([e[0] for e in expected]))),
            "errors": c.eval("kusabi.errors")}


CASES = [
    ("a click on the angle box", [("click", "Check2")], lambda s: s["angleShown"] == 1),
    ("a press and drag of A", [("drag", [(600, 150), (580, 170), (540, 200), (500, 220)])],
     lambda s: (round(s["A"]["x"]), round(s["A"]["y"])) == (500, 220)),
    ("Space on the focused grid button", [("key", "Command4")], lambda s: s["gridOn"] == 1),
    ("the grid twice, then the angle box", [("click", "Command4"), ("click", "Command4"),
                                            ("click", "Check2")],
     lambda s: s["gridOn"] == 0 and s["angleShown"] == 1),
]
for name, steps, moved in CASES:
    with Chromium(917, 687, timeout=60) as c:
        if not held(c, name):
            continue
        play(c, steps)
        c.eval("__release()")
        if not c.eval(PAINTED):
            failures.append("%s before the core: the core never got ready" % name)
            continue
        early = outcome(c)
    with Chromium(917, 687, timeout=60) as c:
        if not c.open_ready(url):
            failures.append("%s: the page never got ready" % name)
            continue
        play(c, steps)
        late = outcome(c)
    if not moved(late["state"]):
        failures.append("%s after ready did not act: %s" % (name, late["state"]))
    for key in ("state", "controls", "canvas", "errors"):
        if early[key] != late[key]:
            failures.append("%s before the core: %s %s, the same after ready: %s"
                            % (name, key, early[key], late[key]))

# An engine without DecompressionStream (Firefox before 113), without
# createImageBitmap and without Uint8Array.fromBase64 starts the same: the
# page's own inflate, the picture from its element, base64 a byte at a time.
OLDER = """delete window.DecompressionStream; delete window.createImageBitmap;
delete Uint8Array.fromBase64;"""
outcomes = []
for older in (True, False):
    with Chromium(917, 687, timeout=60) as c:
        if older:
            c.command("Page.addScriptToEvaluateOnNewDocument", {"source": OLDER})
        if not c.open_ready(url):
            failures.append("%s: the page never got ready" % ("an older engine" if older else "Chromium"))
            break
        if older and c.eval("typeof DecompressionStream + typeof createImageBitmap") != "undefinedundefined":
            failures.append("an older engine: the page still had the newer helpers")
        play(c, [("drag", [(600, 150), (560, 190), (520, 230)])])
        outcomes.append(outcome(c))
if len(outcomes) == 2:
    if outcomes[0]["errors"]:
        failures.append("an older engine: script errors %s" % outcomes[0]["errors"])
    for key in ("state", "controls", "canvas"):
        if outcomes[0][key] != outcomes[1][key]:
            failures.append("an older engine: %s %s, in Chromium %s" % (key, outcomes[0][key], outcomes[1][key]))

for f in failures:
    print("startup:", f)
if failures:
    sys.exit(1)
print("startup: the window as delivered is the core's start-up, the screen the same once it runs,"
      " and input before it is played to it")
