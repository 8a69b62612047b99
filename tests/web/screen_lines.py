#!/usr/bin/python3
"""The overlays as the screen shows them, at the viewports and device pixel
ratios of school screens, in one browser engine: after 方眼 every one of
the 59 grid lines is on the screenshot and every one is as many screen
pixels wide as the others, and the screen stays so once the grid has stood
still; the eraser outline is as many canvas pixels across as the core's
ring (15 thin, 17 thick), with no row or column of it lost; below one
screen pixel per canvas pixel the sides and a straight line still show.
Read from screenshots only, never from the page's canvases.

    screen_lines.py --engine chromium|firefox|webkit --page P --expect web_expect
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
from page import LIVE_CANVASES, Failure, Page, W, H, page_url, play  # noqa: E402

# (CSS width, height, device pixels per CSS pixel). The window is fitted to
# each: 0.95 on a school laptop with the browser's bars, 0.88 on a 720p
# projector in a window, 0.84 on an upright tablet, 0.57 on a phone held
# sideways, 1.57 on a full HD screen, 1 at the window's own size.
VIEWPORTS = [(917, 687, 1), (1366, 655, 1), (1280, 590, 1), (768, 1024, 1), (844, 390, 1),
             (1920, 1080, 1), (917, 687, 1.5), (917, 687, 2), (1366, 655, 2), (768, 1024, 2),
             (844, 390, 3)]

GRID_ROW = 12  # canvas y between the first two horizontal lines, clear of the figure
GRID_COLUMN = 12
ERASER_AT = (250, 80)  # white canvas, away from the figure


def check(condition, message):
    if not condition:
        raise Failure(message)


def inked(rgb):
    """Anything but the canvas's white: a line pixel, or part of one."""
    return min((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) < 0xF0


class Screen:
    """A screenshot with the canvas's place on it in screen pixels."""

    def __init__(self, p, ratio):
        self.shot = p.b.screenshot()
        left, top, width, height = p.rect("#gamen")
        vw = p.b.eval("innerWidth")
        # Drivers that cannot set the ratio still say what they captured.
        self.ratio = self.shot.width / vw
        check(abs(self.ratio - ratio) < 0.01, "the screenshot is %d px wide for %d CSS px, not at "
              "ratio %s" % (self.shot.width, vw, ratio))
        self.left, self.top = left * self.ratio, top * self.ratio
        self.k = width * self.ratio / W  # screen pixels per canvas pixel
        self.right, self.bottom = self.left + W * self.k, self.top + H * self.k

    def x(self, cx):
        return int(self.left + (cx + 0.5) * self.k)

    def y(self, cy):
        return int(self.top + (cy + 0.5) * self.k)

    def runs(self, pixels):
        """(first, length) of each stretch of inked pixels, in order."""
        out, start = [], None
        for i, rgb in enumerate(pixels + [0xFFFFFF]):
            if inked(rgb) and start is None:
                start = i
            elif not inked(rgb) and start is not None:
                out.append((start, i - start))
                start = None
        return out

    def row(self, cy):
        """The screen pixels across the canvas at canvas row cy, and the
        screen x of the first."""
        x0, x1 = int(round(self.left)), int(round(self.right))
        y = self.y(cy)
        return [self.shot.rgb(x, y) for x in range(x0, x1)], x0

    def column(self, cx):
        y0, y1 = int(round(self.top)), int(round(self.bottom))
        x = self.x(cx)
        return [self.shot.rgb(x, y) for y in range(y0, y1)], y0


def grid_lines(p, viewport):
    w, h, ratio = viewport
    p.click("Command4")
    check(p.state()["gridOn"] == 1, "方眼 did not turn the grid on")
    s = Screen(p, ratio)
    problems = []
    for what, (pixels, origin), count, along in (
            ("vertical", s.row(GRID_ROW), 33, s.left), ("horizontal", s.column(GRID_COLUMN), 26, s.top)):
        runs = s.runs(pixels)
        widths = sorted({n for _, n in runs})
        # Each line near its place: 25 canvas pixels apart.
        places = [round((origin + first + n / 2 - along) / s.k / 25) for first, n in runs]
        if len(runs) != count or places != list(range(count)):
            missing = sorted(set(range(count)) - set(places))
            problems.append("%d of %d %s grid lines on the screen (missing at canvas %s; runs at "
                            "screen %s)" % (len(runs), count, what, [25 * i for i in missing],
                                            [origin + f for f, _ in runs][:40]))
        if len(widths) > 1:
            problems.append("%s grid lines %s screen pixels wide: %s" % (
                what, " and ".join(map(str, widths)),
                ", ".join("canvas %d: %d" % (25 * pl, n) for pl, (_, n) in zip(places, runs))))
        # The light grey, not a faint trace of it.
        pale = [25 * pl for pl, (f, n) in zip(places, runs)
                if min(((pixels[i] >> 8) & 0xFF) for i in range(f, f + n)) > 0xD8]
        if pale:
            problems.append("%s grid lines paler than the grid's grey at canvas %s" % (what, pale))
    check(not problems, "at %d x %d, ratio %s (%.3f screen px per canvas px):\n    %s"
          % (w, h, ratio, s.k, "\n    ".join(problems)))
    # Once the grid has stood still the page shows it as a finished picture:
    # the same screen pixels, across and down.
    end = time.monotonic() + 5
    while p.b.eval(LIVE_CANVASES) != ["gamen"]:
        check(time.monotonic() < end, "the grid was still drawn live 5 s after 方眼")
        time.sleep(0.05)
    p.settle()
    still = Screen(p, ratio)
    for what, live_line, still_line in (("across", s.row(GRID_ROW), still.row(GRID_ROW)),
                                        ("down", s.column(GRID_COLUMN), still.column(GRID_COLUMN))):
        moved = [live_line[1] + i for i, (a, b) in enumerate(zip(live_line[0], still_line[0]))
                 if a != b]
        check(not moved, "at %d x %d, ratio %s the grid standing still differs from the grid "
              "drawn live %s, at screen %s" % (w, h, ratio, what, moved[:12]))


def hover(p, cx, cy):
    left, top, width, height = p.rect("#gamen")
    x, y = left + (cx + 0.5) * width / W, top + (cy + 0.5) * height / H
    src = p.pointer("mouse")
    src["actions"] = [{"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0}]
    p.b.actions([src])
    p.settle()


def eraser_outline(p, viewport):
    w, h, ratio = viewport
    p.click("Command3")
    problems = []
    for option, across in (("Option1_3", 15), ("Option1_7", 17)):
        p.click(option)
        hover(p, *ERASER_AT)
        s = Screen(p, ratio)
        cx, cy = s.x(ERASER_AT[0]), s.y(ERASER_AT[1])
        reach = int(across * s.k) + 6
        box = [(x, y) for y in range(cy - reach, cy + reach + 1)
               for x in range(cx - reach, cx + reach + 1) if inked(s.shot.rgb(x, y))]
        if not box:
            problems.append("%s: no eraser outline on the screen" % option)
            continue
        xs, ys = sorted({x for x, _ in box}), sorted({y for _, y in box})
        wide, high = xs[-1] - xs[0] + 1, ys[-1] - ys[0] + 1
        # Exactly at whole ratios; within a screen pixel between them.
        want = across * s.k
        slack = 0 if abs(s.k - round(s.k)) < 1e-6 else 1
        if abs(wide - want) > slack or abs(high - want) > slack:
            problems.append("%s: the outline is %d x %d screen pixels, %.2f x %.2f canvas pixels; "
                            "the ring is %d across" % (option, wide, high, wide / s.k, high / s.k,
                                                        across))
        if len(xs) != wide or len(ys) != high:
            problems.append("%s: the outline has gaps: %d of %d columns and %d of %d rows inked"
                            % (option, len(xs), wide, len(ys), high))
    check(not problems, "at %d x %d, ratio %s (%.3f screen px per canvas px):\n    %s"
          % (w, h, ratio, s.k, "\n    ".join(problems)))


def sides_and_line(p, viewport):
    w, h, ratio = viewport
    p.click("Command5")
    p.click("Option2_0")  # red
    p.drag([(100, 80), (250, 80), (400, 80)])
    s = Screen(p, ratio)
    problems = []

    def across(cx, cy, dx, dy, wanted):
        """Screen pixels of the wanted colour on a short path across a line."""
        seen = 0
        for t in range(-8, 9):
            rgb = s.shot.rgb(s.x(cx + t * dx), s.y(cy + t * dy))
            seen += wanted(rgb)
        return seen

    dark = lambda rgb: max((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) < 0x60  # noqa: E731
    red = lambda rgb: (rgb >> 16) > 0xC0 and ((rgb >> 8) & 0xFF) < 0x60  # noqa: E731
    # Across each side at its middle, and across the straight line, in
    # steps of one canvas pixel: a 4-pixel line shows on every path.
    a, b, c, d = (600, 150), (100, 500), (650, 500), (550, 350)
    for name, (p0, p1) in (("AB", (a, b)), ("BC", (b, c)), ("CD", (c, d)), ("DA", (d, a))):
        mx, my = (p0[0] + p1[0]) // 2, (p0[1] + p1[1]) // 2
        dx, dy = p1[1] - p0[1], -(p1[0] - p0[0])
        n = max(abs(dx), abs(dy))
        if not across(mx, my, dx / n, dy / n, dark):
            problems.append("side %s does not show at canvas (%d, %d)" % (name, mx, my))
    for x in (150, 250, 350):
        if not across(x, 80, 0, 1, red):
            problems.append("the red straight line does not show at canvas (%d, 80)" % x)
    check(not problems, "at %d x %d, ratio %s:\n    %s" % (w, h, ratio, "\n    ".join(problems)))


def printed_grid(p, viewport):
    """The grid on the printed page is drawn for the page, not for the
    screen: each line one canvas pixel wide, however small the screen."""
    import e2e
    p.click("Command4")
    e2e.watch_print(p)
    e2e.open_name_dialog(p)
    e2e.answer_name(p, "さくら")
    pdf = p.b.print_pdf()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "page.pdf")
        with open(path, "wb") as f:
            f.write(pdf)
        subprocess.run(["pdftoppm", "-r", "300", "-singlefile", path, os.path.join(tmp, "page")],
                       check=True, timeout=60)
        with open(os.path.join(tmp, "page.ppm"), "rb") as f:
            img = browsers.Image.ppm(f.read())
    mid = img.height // 2
    greens = [x for x in range(img.width) if e2e.near(img.rgb(x, mid), e2e.GREEN, 6)]
    check(greens, "no window green across the printed page's middle")
    scale = (greens[-1] - greens[0] + 1) / 917  # printed pixels per window pixel
    top = next(y for y in range(img.height) if e2e.near(img.rgb(greens[0] + 4, y), e2e.GREEN, 6))
    # Canvas y 37 (below the name label), x 12 to 790: the upright lines at
    # 25 to 775.
    y = int(top + (50 + 37.5) * scale)
    x0, x1 = int(greens[0] + (10 + 12) * scale), int(greens[0] + (10 + 790) * scale)
    # A line's width from the grey it lays down, whatever the rasteriser's
    # smoothing spreads it over: the ink across it over the grid's grey.
    runs, ink = [], None
    for x in range(x0, x1 + 1):
        g = (img.rgb(x, y) >> 8) & 0xFF if x < x1 else 0xFF
        if g < 0xFA:
            ink = (ink or 0) + (0xFF - g) / (0xFF - 0xC0)
        elif ink is not None:
            runs.append(ink / scale)
            ink = None
    widths = [round(w, 2) for w in runs]
    check(len(runs) == 31 and all(0.75 <= w <= 1.4 for w in runs),
          "at %d x %d the printed page shows %d of 31 upright grid lines, %s canvas pixels wide"
          % (viewport[0], viewport[1], len(runs), widths))


CHECKS = [("grid lines", grid_lines, None), ("eraser outline", eraser_outline, None),
          ("sides and a straight line", sides_and_line, lambda k: k < 1),
          ("printed grid", printed_grid, lambda k: k < 0.6 or k > 1.5)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True, choices=sorted(browsers.ENGINES))
    ap.add_argument("--page", required=True)
    ap.add_argument("--expect", required=True)
    ap.add_argument("--only", help="run the checks whose name contains this")
    args = ap.parse_args()
    url = page_url(args.page)
    browsers.watchdog(160)
    failures, started = [], time.monotonic()
    told_no_print = False
    browser = browsers.ENGINES[args.engine](timeout=150)
    try:
        for viewport in VIEWPORTS:
            # WebKit's ratio is its X display's scale, whole and fixed at start:
            # a browser of its own for each.
            if args.engine == "webkit" and viewport[2] != browser.ratio and viewport[2] % 1 == 0:
                browser.close()
                browser = browsers.WebKit(timeout=150, ratio=int(viewport[2]))
            try:
                browser.set_viewport(*viewport)
            except browsers.Unsupported as e:
                print("skip %s: %d x %d at ratio %s: %s" % ((args.engine,) + viewport + (e,)))
                continue
            for name, run, when in CHECKS:
                if args.only and args.only not in name:
                    continue
                label = "%s at %d x %d, ratio %s" % ((name,) + viewport)
                if run is printed_grid and not browser.prints:
                    if not told_no_print:
                        print("skip %s: %s: the driver has no print command" % (args.engine, name))
                        told_no_print = True
                    continue
                p = Page(browser, url, args.expect)

                def step(p=p, run=run, when=when, viewport=viewport):
                    p.start()
                    if when and not when(p.rect("#gamen")[2] / W):
                        return False
                    run(p, viewport)
                    p.expect_no_errors()

                if not play(args.engine, label, step, failures):
                    raise browsers.BrowserError("the session ran out of time")
    finally:
        browser.close()
    print("%s: %d failed, %.1f s" % (args.engine, len(failures), time.monotonic() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
