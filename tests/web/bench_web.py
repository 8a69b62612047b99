#!/usr/bin/python3
"""The page's figures in headless Chromium, each beside its floor or limit
from the same run:

  (a) a pointer move shows in the next frame: p99 of the page's own delay
      from handling a move to the frame that first showed it, at most one
      frame (16.7 ms); the delay from the event's creation is printed too;
  (b) opening the file to the painted figure (kusabi.ready), median of
      several, within 2x an empty page with one canvas painted once;
  (c) the file's size, at most 1 MB.

Exits non-zero if a figure fails.
"""

import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402

FRAME_MS = 1000 / 60
SIZE_LIMIT = 1_000_000

# Notes the moment kusabi.ready resolves, in ms since the navigation began.
# Notes the moment kusabi.ready resolves, in ms since the navigation began:
# hooked as soon as the page has made it, long before the first frame.
READY_TRAP = """
(() => {
  const t = setInterval(() => {
    if (window.kusabi && window.kusabi.ready) {
      clearInterval(t);
      window.kusabi.ready.then(() => { window.__readyAt = performance.now(); });
    }
  }, 0);
})();
"""

EMPTY_PAGE = """<!doctype html><html><head><meta charset="utf-8"></head>
<body style="margin:0"><canvas id="c" width="802" height="626"></canvas>
<script>
const g = document.getElementById('c').getContext('2d');
g.fillStyle = '#fff'; g.fillRect(0, 0, 802, 626);
requestAnimationFrame(() => { window.__readyAt = performance.now(); });
</script></body></html>"""

# The same with one Japanese caption in the page's own font stack: what a
# page showing any text pays first for its faces (for information).
CAPTION_PAGE = EMPTY_PAGE.replace(
    '<body style="margin:0">',
    '<body style="margin:0"><button style="font: 12px \'ＭＳ Ｐゴシック\', \'MS PGothic\', '
    'IPAPGothic, IPAGothic, \'Noto Sans CJK JP\', sans-serif">初期画面</button>')


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


def load_times(url, runs, trap):
    times = []
    for _ in range(runs):
        with browsers.Chromium(timeout=60) as b:
            if trap:
                b.command("Page.addScriptToEvaluateOnNewDocument", {"source": READY_TRAP})
            b.open(url)
            b.wait_until("typeof window.__readyAt === 'number'", 20, "the painted page")
            times.append(b.eval("window.__readyAt"))
    return times


def move_delays(url, moves):
    with browsers.Chromium(timeout=120) as b:
        b.open(url)
        b.wait_until("!!(window.kusabi && window.kusabi.ready)", 15, "window.kusabi")
        b.eval("kusabi.ready")
        b.eval("(() => { window.__eventAt = 0; document.getElementById('gamenFrame')"
               ".addEventListener('pointermove', e => { window.__eventAt = e.timeStamp; },"
               " true); return 1; })()")
        b.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        r = b.eval("(() => { const r = document.getElementById('gamen').getBoundingClientRect();"
                   " return [r.left, r.top, r.width / 802, r.height / 626]; })()")
        at = lambda x, y: (r[0] + (x + 0.5) * r[2], r[1] + (y + 0.5) * r[3])
        x, y = at(600, 150)
        cmd = b.command
        cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        cmd("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x, "y": y,
                                         "button": "left", "buttons": 1, "clickCount": 1})
        handled, from_event, missed = [], [], 0
        for i in range(moves):
            frames = b.eval("kusabi.frames")
            x, y = at(600 + (i % 100) - 50 * (i // 100 % 2), 150 + (i % 50))
            cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y,
                                             "button": "left", "buttons": 1})
            b.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
            t = b.eval("[kusabi.lastInputTime, kusabi.lastPresentTime, kusabi.frames,"
                       " window.__eventAt]")
            if t[2] <= frames or t[1] < t[0]:
                missed += 1
                continue
            handled.append(t[1] - t[0])
            from_event.append(t[1] - t[3])
        cmd("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": x, "y": y,
                                         "button": "left", "buttons": 0, "clickCount": 1})
        errors = b.eval("kusabi.errors.map(String)")
        return handled, from_event, missed, errors


def line(name, value, bound, ok):
    print("%-58s %-22s %-26s %s" % (name, value, bound, "pass" if ok else "FAIL"))
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--moves", type=int, default=300)
    ap.add_argument("--runs", type=int, default=7)
    args = ap.parse_args()
    if not os.path.isfile(args.page):
        print("bench-web: %s is missing: build the page with `make web` first" % args.page)
        return 1
    url = "file://" + os.path.abspath(args.page)
    ok = True

    handled, from_event, missed, errors = move_delays(url, args.moves)
    if errors:
        print("bench-web: kusabi.errors: %s" % errors)
        ok = False
    shown = len(handled)
    ok &= line("(a) moves shown in a later frame", "%d of %d" % (shown, args.moves),
               "all", missed == 0)
    if shown:
        p99, p50 = percentile(handled, 99), percentile(handled, 50)
        ok &= line("(a) move handled -> frame showing it, p99 (p50)",
                   "%.1f ms (%.1f)" % (p99, p50), "<= 16.7 ms (ratio %.2f)" % (p99 / FRAME_MS),
                   p99 <= FRAME_MS)
        e99, e50 = percentile(from_event, 99), percentile(from_event, 50)
        print("%-58s %-22s %s" % ("    event created -> frame showing it, p99 (p50)",
                                  "%.1f ms (%.1f)" % (e99, e50),
                                  "(for information: Chromium holds moves for its frame)"))

    with tempfile.TemporaryDirectory() as tmp:
        empty = os.path.join(tmp, "empty.html")
        with open(empty, "w") as f:
            f.write(EMPTY_PAGE)
        caption = os.path.join(tmp, "caption.html")
        with open(caption, "w") as f:
            f.write(CAPTION_PAGE)
        # Alternated, so a slow spell of the machine hits all alike.
        page_t, empty_t, caption_t = [], [], []
        for _ in range(args.runs):
            page_t += load_times(url, 1, True)
            empty_t += load_times("file://" + empty, 1, False)
            caption_t += load_times("file://" + caption, 1, False)
    pm, em = statistics.median(page_t), statistics.median(empty_t)
    ok &= line("(b) open -> painted figure, median of %d" % args.runs, "%.0f ms" % pm,
               "<= 2 x empty page %.0f ms (ratio %.2f)" % (em, pm / em), pm <= 2 * em)
    print("%-58s %-22s %s" % ("    range of the runs", "%.0f-%.0f ms" % (min(page_t), max(page_t)),
                              "empty page %.0f-%.0f ms" % (min(empty_t), max(empty_t))))
    cm = statistics.median(caption_t)
    print("%-58s %-22s %s" % ("    against an empty page with one Japanese caption",
                              "%.0f ms" % cm, "(for information: ratio %.2f)" % (pm / cm)))

    size = os.path.getsize(args.page)
    ok &= line("(c) size of %s" % os.path.basename(args.page), "%d bytes" % size,
               "<= 1,000,000 (ratio %.2f)" % (size / SIZE_LIMIT), size <= SIZE_LIMIT)
    print("bench-web: %s" % ("all figures pass" if ok else "a figure FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
