#!/usr/bin/python3
"""The page's figures in headless Chromium, each beside its floor from the
same run, at CPU throttles 1, 4 and 6 (DevTools' Emulation.setCPUThrottlingRate
standing in for a cheap school laptop):

  (a) a steady drag, one move a frame (300 moves sent at 60 Hz without
      waiting, the first 32 left out as the start of the drag), with the grid,
      five straight lines, a bitmap full of ink and "nonClear" all shown: a
      drag of A, of D and a thick-eraser stroke, against a floor page that
      only moves a canvas image (and, for reference, the same floor with the
      vertex's letter moved on it, and with the figure drawn on its canvas).
      Read from Chromium's own trace: input -> presented frame per move
      (EventLatency), and the frames dropped: a move presented more than
      1.5 frames after the one before it (moves come one a frame, so a frame
      went by without one). Goals: at 4x no move dropped and p99 within two
      frames (33.3 ms); at 6x no worse than the floor.
  (b) opening the file: to the first frame presented that shows the whole
      window (the page's own "kusabi-shown" mark: its window, written into
      the page when it was built, parsed and its picture of the figure in),
      and to the first presented frame once ready for input (the page's
      "kusabi-ready" mark: the core runs and has drawn), against a page with
      the same captions in the same faces and nothing else (the page's own
      markup and style sheet as it stands once painted, with no script), to
      its first presented frame once its window is parsed; a fresh browser each time,
      median of --runs. A frame counts only once the renderer has committed
      a main frame after the mark and activated it: the browser's own
      compositor presents frames all along, with whatever the page showed
      before. Goals: painted <= 1.3 x the floor, ready <= 1.6 x.
  (c) the file's size, at most 1 MB.

Page and floor are treated alike: the same browser flags, the Accessibility
domain off, a fresh browser left to settle before it navigates. Exits
non-zero if a goal is missed.
"""

import argparse
import collections
import json
import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402

FRAME_MS = 1000 / 60
SIZE_LIMIT = 1_000_000
THROTTLES = (1, 4, 6)
MOVES, WARM = 300, 32

# The floor of a drag: a canvas image drawn again at each move, with a mark
# where the pointer is. `markup` goes into a frame that clips the canvas and
# `draw` runs after the mark: the two floors below add the least a drag of A
# shows beyond it, measured beside the floor for reference (no goal).
def drag_floor(markup="", draw=""):
    canvas = '<canvas id="gamen" width="802" height="626" style="position:absolute;left:%s"></canvas>'
    surface = canvas % "10px;top:50px"
    if markup:
        surface = ('<div style="position:absolute;left:10px;top:50px;width:802px;height:626px;'
                   'overflow:hidden">' + canvas % "0;top:0" + markup + '</div>')
    return """<!doctype html><html><head><meta charset="utf-8"></head>
<body style="margin:0;background:#c0ffc0">
%s
<script>
const c = document.getElementById('gamen'), g = c.getContext('2d');
const img = new OffscreenCanvas(802, 626), ig = img.getContext('2d');
ig.fillStyle = '#fff'; ig.fillRect(0, 0, 802, 626); ig.fillStyle = '#00f';
ig.beginPath(); ig.moveTo(100, 500); ig.lineTo(600, 150); ig.lineTo(650, 500); ig.fill();
const letter = document.getElementById('letter');
let x = 0, y = 0, pending = false;
c.addEventListener('pointermove', (e) => {
  x = e.offsetX; y = e.offsetY;
  if (!pending) { pending = true; requestAnimationFrame(() => {
    pending = false; g.drawImage(img, 0, 0); g.fillStyle = '#f00'; g.fillRect(x - 15, y - 15, 30, 30);
    %s }); }
});
g.drawImage(img, 0, 0);
</script></body></html>""" % (surface, draw)


DRAG_FLOOR = drag_floor()
# The vertex's letter as the page shows it, a box on the surface moved by
# its transform and clipped by the surface's frame.
DRAG_FLOOR_LETTER = drag_floor(
    '<div id="letter" style="position:absolute;left:0;top:0;font:bold 29px/1 serif;'
    'background:#fff;pointer-events:none">\uff21</div>',
    "letter.style.transform = 'translate(' + (x - 10) + 'px,' + (y - 55) + 'px)';")
# Everything over the bitmap drawn on the one canvas instead: the grid, the
# four sides, five straight lines and the four letters.
DRAG_FLOOR_FIGURE = drag_floor("", r"""
    g.fillStyle = '#808080';
    for (let i = 0; i < 802; i += 25) g.fillRect(i, 0, 1, 626);
    for (let j = 0; j < 626; j += 25) g.fillRect(0, j, 802, 1);
    g.strokeStyle = '#000'; g.lineWidth = 3; g.lineCap = 'round';
    for (const [a, b, p, q] of [[x, y, 100, 500], [100, 500, 650, 500], [650, 500, 550, 350], [550, 350, x, y]]) {
      g.beginPath(); g.moveTo(a, b); g.lineTo(p, q); g.stroke(); }
    g.lineWidth = 1;
    for (let n = 0; n < 5; ++n) { g.beginPath(); g.moveTo(50 + 30 * n, 20); g.lineTo(300 + 60 * n, 600); g.stroke(); }
    g.font = 'bold 29px serif';
    for (const [lx, ly, t] of [[x - 10, y - 55, '\uff21'], [60, 520, '\uff22'], [665, 523, '\uff23'], [540, 360, '\uff24']]) {
      g.fillStyle = '#fff'; g.fillRect(lx, ly, 29, 29); g.fillStyle = '#000'; g.fillText(t, lx, ly + 25); }""")

# The page marks its own "kusabi-shown" (its first script, right after the
# window's markup) and "kusabi-ready"; the floor marks "bench-parsed" at the
# same place, right after the window's markup (caption_floor).
DONE = "performance.getEntriesByName(window.kusabi ? 'kusabi-ready' : 'bench-parsed').length > 0"

TRACE_CATEGORIES = ["benchmark", "cc", "input", "blink.user_timing",
                    "disabled-by-default-devtools.timeline.frame"]
# For --trace: what the main thread and the compositor do in each frame too.
TIMELINE_CATEGORIES = TRACE_CATEGORIES + [
    "devtools.timeline", "disabled-by-default-devtools.timeline", "toplevel", "blink", "viz",
    "gpu", "v8.execute", "disabled-by-default-cc.debug.scheduler.frames"]


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


class Bench:
    """A fresh Chromium, settled, with the Accessibility domain off."""

    def __init__(self):
        self.b = browsers.Chromium(timeout=180)
        self.b.command("Accessibility.disable")
        # A browser just started is still busy starting: two frames and a
        # quiet spell before anything is timed.
        self.b.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        time.sleep(0.5)

    def close(self):
        self.b.close()

    def send(self, method, params):
        b = self.b
        b._next += 1
        b._send({"id": b._next, "method": method, "params": params, "sessionId": b.session})

    def trace_start(self, categories=TRACE_CATEGORIES):
        self.b.events = []
        self.b.command("Tracing.start", {"traceConfig": {"includedCategories": categories,
                                                         "recordMode": "recordAsMuchAsPossible"},
                                         "transferMode": "ReportEvents"})

    def trace_end(self):
        self.send("Tracing.end", {})
        events = []
        for m in self.b.events:
            if m.get("method") == "Tracing.dataCollected":
                events += m["params"]["value"]
        while True:
            m = self.b._receive()
            if m.get("method") == "Tracing.dataCollected":
                events += m["params"]["value"]
            if m.get("method") == "Tracing.tracingComplete":
                break
        self.b.events = []
        return events


def presentations(events):
    """The presentation time of each frame the screen showed, sorted (trace µs)."""
    ends = []
    open_ = {}
    for e in events:
        if e.get("name") != "PipelineReporter":
            continue
        key = (e["pid"], e.get("id2", {}).get("local", e.get("id")))
        if e["ph"] == "b":
            open_[key] = e["args"].get("frame_reporter", {}).get("state")
        elif e["ph"] == "e" and key in open_:
            if open_.pop(key) in ("STATE_PRESENTED_ALL", "STATE_PRESENTED_PARTIAL"):
                ends.append(e["ts"])
    return sorted(ends)



def presented_after(events, mark):
    """When the first frame the renderer of the mark made after it was
    presented (trace µs): its main frame committed after the mark, that tree
    activated (its tiles drawn), then the renderer's own frame presented."""
    pid = mark["pid"]
    stage = lambda name, after: min((e["ts"] for e in events if e.get("name") == name
                                     and e.get("ph") == "b" and e["pid"] == pid and e["ts"] > after),
                                    default=None)
    commit = stage("Commit", mark["ts"])
    if commit is None:
        # Nothing changed after the mark: what it marks was committed with
        # the frame before it (the parser stopped right before the mark).
        commit = max((e["ts"] for e in events if e.get("name") == "Commit" and e.get("ph") == "b"
                      and e["pid"] == pid and e["ts"] < mark["ts"]), default=None)
    active = commit is not None and stage("Activation", commit)
    if not active:
        return None
    ends = presentations(sorted((e for e in events if e["pid"] == pid), key=lambda e: e["ts"]))
    return next((t for t in ends if t > active), None)

def move_latencies(events):
    """(created, presented) of each pointer move, in trace µs, in order."""
    open_, out = {}, []
    for e in sorted(events, key=lambda e: e["ts"]):
        if e.get("name") != "EventLatency":
            continue
        key = (e["pid"], e.get("id2", {}).get("local", e.get("id")))
        if e["ph"] == "b":
            open_[key] = e
        elif e["ph"] == "e" and key in open_:
            s = open_.pop(key)
            kind = s["args"].get("event_latency", {}).get("event_type")
            if kind in ("MOUSE_MOVED_EVENT", "MOUSE_DRAGGED"):
                out.append((s["ts"], e["ts"]))
    return out


def drag(url, throttle, kind, floor, keep=None):
    bench = Bench()
    b = bench.b
    try:
        b.open(url)
        if floor:
            b.wait_until("document.readyState === 'complete'", 20, "the floor page")
        else:
            b.wait_until("!!(window.kusabi && window.kusabi.ready)", 20, "window.kusabi")
            b.eval("kusabi.ready")
        r = b.eval("(() => { const r = document.getElementById('gamen').getBoundingClientRect();"
                   " return [r.left, r.top, r.width / 802, r.height / 626]; })()")
        at = lambda x, y: (r[0] + (x + 0.5) * r[2], r[1] + (y + 0.5) * r[3])
        mouse = lambda t, x, y, buttons: b.command(
            "Input.dispatchMouseEvent", {"type": t, "x": x, "y": y, "button": "left",
                                         "buttons": buttons, "clickCount": 1})

        def stroke(points):
            mouse("mousePressed", *at(*points[0]), 1)
            for p in points[1:]:
                mouse("mouseMoved", *at(*p), 1)
            mouse("mouseReleased", *at(*points[-1]), 0)

        def click(element_id):
            b.eval("(() => { const e = document.getElementById(%r);"
                   " (e.querySelector('input') || e).click(); return 1; })()" % element_id)

        if not floor:
            click("Command4")  # the grid
            click("Command5")  # five straight lines
            for n in range(5):
                stroke([(50 + 30 * n, 20), (300 + 60 * n, 600)])
            click("Command3")  # the memo pen, thick: ink everywhere
            click("Option1_6")
            for y in range(3, 626, 6):
                stroke([(0, y), (400, y), (801, y)])
            click("Check3")  # nonClear
            if kind == "eraser":
                click("Option1_7")
            else:
                click("Command3")
        b.eval("new Promise(r => setTimeout(r, 300))")
        b.command("Emulation.setCPUThrottlingRate", {"rate": throttle})
        b.eval("new Promise(r => setTimeout(r, 200))")
        start = {"A": (600, 150), "D": (550, 350), "eraser": (100, 100)}[kind]
        bench.trace_start(TIMELINE_CATEGORIES if keep else TRACE_CATEGORIES)
        x, y = at(*start)
        b.command("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        mouse("mousePressed", x, y, 1)
        t0 = time.monotonic()
        for i in range(MOVES):
            if kind == "eraser":
                p = (100 + (i * 7) % 600, 100 + (i // 86) * 40 + (i % 2) * 3)
            else:
                p = (start[0] + (i % 100) - 50 * (i // 100 % 2), start[1] + (i % 50))
            bench.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": at(*p)[0],
                                                    "y": at(*p)[1], "button": "left",
                                                    "buttons": 1})
            d = t0 + (i + 1) / 60 - time.monotonic()
            if d > 0:
                time.sleep(d)
        b.eval("new Promise(r => setTimeout(r, 300))")
        mouse("mouseReleased", x, y, 0)
        events = bench.trace_end()
        errors = [] if floor else b.eval("kusabi.errors.map(String)")
    finally:
        bench.close()
    if keep:
        with open(keep, "w") as f:
            json.dump({"traceEvents": events}, f)
    moves = move_latencies(events)[WARM:]
    latency = [(p - c) / 1000 for c, p in moves]
    # Moves come one a frame, so each frame should show the next: a frame
    # went by without a new move (dropped) where one move's presentation
    # follows the last one's by more than one and a half frames. (Headless
    # Chromium presents off the display's beat; the floor's gaps stay
    # within 0.8-1.3 frames.)
    dropped = sum(1 for a, b2 in zip(moves, moves[1:]) if b2[1] - a[1] > 1.5 * FRAME_MS * 1000)
    return latency, dropped, errors


def startup(url, throttle, floor):
    bench = Bench()
    b = bench.b
    try:
        if throttle != 1:
            b.command("Emulation.setCPUThrottlingRate", {"rate": throttle})
        bench.trace_start()
        b.open(url)
        b.wait_until(DONE, 30, "the page ready")
        # Time for the frames after it to be made and presented.
        b.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() =>"
               " setTimeout(r, 300))))")
        events = bench.trace_end()
    finally:
        bench.close()
    marks = {}
    for e in sorted(events, key=lambda e: e["ts"]):
        if e.get("name") in ("bench-parsed", "kusabi-shown", "kusabi-ready") \
                and e.get("ph") in ("R", "I", "b", "n"):
            marks.setdefault(e["name"], e)
        if e.get("name") == "navigationStart":
            marks.setdefault("navigationStart", e)
    t0 = marks["navigationStart"]["ts"]
    # The floor is whole and ready in its first frame once parsed.
    names = ("bench-parsed", "bench-parsed") if floor else ("kusabi-shown", "kusabi-ready")
    times = []
    for name in names:
        if name not in marks:
            raise browsers.BrowserError("the page never marked %s" % name)
        t = presented_after(events, marks[name])
        if t is None:
            raise browsers.BrowserError("no frame presented after %s" % name)
        times.append((t - t0) / 1000)
    return tuple(times)


def caption_floor(page_url, out):
    """The page as it stands once painted, script and canvases' pictures
    left out: the same captions in the same faces, the same style sheet."""
    bench = Bench()
    try:
        bench.b.open(page_url)
        bench.b.wait_until("!!(window.kusabi && window.kusabi.ready)", 20, "window.kusabi")
        bench.b.eval("kusabi.ready")
        html = bench.b.eval("""(() => {
          const d = document.documentElement.cloneNode(true);
          for (const s of d.querySelectorAll('script')) s.remove();
          const mark = document.createElement('script');
          mark.textContent = "performance.mark('bench-parsed')";
          d.querySelector('#window').after(mark);
          return '<!doctype html>' + d.outerHTML; })()""")
    finally:
        bench.close()
    with open(out, "w") as f:
        f.write(re.sub(r' data-ready="1"', "", html))


def line(name, value, floor, ratio, verdict):
    print("%-44s %-20s %-22s %-8s %s" % (name, value, floor, ratio, verdict))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--throttles", default="1,4,6")
    ap.add_argument("--only", choices=["drag", "startup"])
    ap.add_argument("--trace", metavar="FILE",
                    help="one drag of A at the first throttle, its whole timeline saved as "
                         "chrome://tracing JSON in FILE (nothing else is measured)")
    args = ap.parse_args()
    if not os.path.isfile(args.page):
        print("bench-web: %s is missing: build the page with `make web` first" % args.page)
        return 1
    url = "file://" + os.path.abspath(args.page)
    throttles = [int(t) for t in args.throttles.split(",")]
    if args.trace:
        lat, drop, _ = drag(url, throttles[0], "A", False, keep=args.trace)
        print("%dx drag A: %d dropped, p99 %.1f ms; the timeline is in %s"
              % (throttles[0], drop, percentile(lat, 99), args.trace))
        return 0
    ok = True
    print("%-44s %-20s %-22s %-8s %s" % ("figure", "page", "floor", "ratio", ""))
    with tempfile.TemporaryDirectory() as tmp:
        def written(name, html):
            path = os.path.join(tmp, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(html)
            return "file://" + path
        floor_url = written("drag-floor.html", DRAG_FLOOR)
        references = [("floor + the letter moved", written("drag-floor-letter.html", DRAG_FLOOR_LETTER)),
                      ("floor + the figure drawn", written("drag-floor-figure.html", DRAG_FLOOR_FIGURE))]
        if args.only != "startup":
            for t in throttles:
                fl, fdrop, _ = drag(floor_url, t, "A", True)
                f99 = percentile(fl, 99)
                for kind in ("A", "D", "eraser"):
                    lat, drop, errors = drag(url, t, kind, False)
                    if errors:
                        print("bench-web: kusabi.errors: %s" % errors)
                        ok = False
                    p99 = percentile(lat, 99)
                    if t == 4:
                        good = drop == 0 and p99 <= 2 * FRAME_MS
                        goal = "goal 0, <= 33.3 ms"
                    elif t == 6:
                        good = drop <= fdrop and p99 <= f99
                        goal = "goal <= floor"
                    else:
                        good = p99 <= 2 * FRAME_MS
                        goal = "goal <= 33.3 ms"
                    ok &= good
                    line("(a) %dx drag %s: dropped, p99 (of %d)" % (t, kind, len(lat)),
                         "%d, %.1f ms" % (drop, p99), "%d, %.1f ms" % (fdrop, f99),
                         "%.2f" % (p99 / f99), ("pass " if good else "FAIL ") + goal)
                if t == 1:
                    continue
                for name, ref_url in references:
                    rl, rdrop, _ = drag(ref_url, t, "A", True)
                    r99 = percentile(rl, 99)
                    line("(a) %dx %s" % (t, name), "%d, %.1f ms" % (rdrop, r99),
                         "%d, %.1f ms" % (fdrop, f99), "%.2f" % (r99 / f99), "for reference")
        if args.only != "drag":
            floor_page = os.path.join(tmp, "captions.html")
            caption_floor(url, floor_page)
            for t in throttles:
                # Alternated, so a slow spell of the machine hits both alike.
                page_t, floor_t = [], []
                for _ in range(args.runs):
                    page_t.append(startup(url, t, False))
                    floor_t.append(startup("file://" + floor_page, t, True))
                pp = statistics.median(p for p, _ in page_t)
                pr = statistics.median(r for _, r in page_t)
                fp = statistics.median(p for p, _ in floor_t)
                good = pp <= 1.3 * fp
                ok &= good
                line("(b) %dx open -> whole window presented" % t, "%.1f ms" % pp,
                     "captions %.1f ms" % fp, "%.2f" % (pp / fp),
                     ("pass" if good else "FAIL") + " goal <= 1.3")
                good = pr <= 1.6 * fp
                ok &= good
                line("(b) %dx open -> ready for input" % t, "%.1f ms" % pr,
                     "captions %.1f ms" % fp, "%.2f" % (pr / fp),
                     ("pass" if good else "FAIL") + " goal <= 1.6")
    size = os.path.getsize(args.page)
    good = size <= SIZE_LIMIT
    ok &= good
    line("(c) size of %s" % os.path.basename(args.page), "%d bytes" % size, "1,000,000",
         "%.2f" % (size / SIZE_LIMIT), "pass" if good else "FAIL")
    print("bench-web: %s" % ("all figures pass" if ok else "a figure FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
