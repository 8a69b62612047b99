#!/usr/bin/python3
"""The built page, opened from file:// in headless Chromium: it starts with
no script error, shows every control of a native core's start-up with its
caption and state, shows the core's bitmap on its canvas pixel for pixel,
and with either Japanese face every visible caption fits its control.

usage: smoke.py PAGE WEB-EXPECT-PROGRAM"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browsers import Chromium  # noqa: E402
from page import SHOWN_PIXELS  # noqa: E402

page, records_program = sys.argv[1], sys.argv[2]
if not os.path.isfile(page):
    sys.exit("smoke: %s is missing: build it with make web" % page)

# What a native core shows as it starts (web_expect, asked to show it).
native = json.loads(subprocess.run([records_program], input="show\n", check=True,
                                   capture_output=True, text=True).stdout.splitlines()[-1])
expected = [(key, bool(c["visible"]), bool(c["enabled"]), bool(c["checked"]), c["caption"])
            for key, c in native["controls"].items()]
if len(expected) < 40:
    sys.exit("smoke: the native core listed only %d controls" % len(expected))

SHOWN = """JSON.stringify(%s.map(([id]) => {
  const el = document.getElementById(id);
  if (!el) return [id, null];
  const input = el.querySelector('input');
  const target = input || el;
  return [id, !el.hidden, !target.disabled, input ? input.checked : false, el.textContent];
}))"""

# Every visible caption inside its control's box: for a button its text
# box, for a box or option button the caption after the indicator, for a
# label its text box (the fitted ones are sized to it, so they cannot clip;
# a fixed one may not overflow either), all of it inside the window, and
# not covered by another control.
CLIPPED = """JSON.stringify([...document.querySelectorAll('#window > .c')].filter(el => !el.hidden)
  .map(el => {
    const box = el.getBoundingClientRect();
    const win = document.getElementById('window').getBoundingClientRect();
    // The caption's text without its leading blank (a value's " 41"):
    // a blank may run over the edge, as on the desktop.
    const node = (el.tagName === 'LABEL' ? el.lastChild : el).firstChild.firstChild ||
                 (el.tagName === 'LABEL' ? el.lastChild : el).firstChild;
    const r = document.createRange();
    r.setStart(node, node.textContent.length - node.textContent.trimStart().length);
    r.setEnd(node, node.textContent.length);
    const t = r.getBoundingClientRect();
    const s = box.width / el.offsetWidth;
    // A label's line is one font size high, less than its face's whole
    // ascent and descent: its text is measured across only. A fixed label
    // shows what goes past its box, as long as nothing covers it.
    const label = el.tagName === 'DIV', fixed = label && !!el.style.width && !el.classList.contains('right');
    const over = Math.max(t.right - win.right, label ? 0 : t.bottom - win.bottom,
                          fixed ? 0 : Math.max(box.left - t.left, t.right - box.right),
                          label ? 0 : Math.max(box.top - t.top, t.bottom - box.bottom)) / s;
    // Covered: a control later in the window, painted above, whose box
    // (every control fills its own background) runs over the caption.
    const ink = {l: t.left + 1, r: t.right - 1, t: Math.max(t.top, box.top) + 1,
                 b: Math.min(t.bottom, box.bottom) - 1};
    const later = [...document.querySelectorAll('#window > .c')]
      .filter(o => !o.hidden && (el.compareDocumentPosition(o) & Node.DOCUMENT_POSITION_FOLLOWING));
    const cover = later.find(o => {
      const b = o.getBoundingClientRect();
      return b.left < ink.r && b.right > ink.l && b.top < ink.b && b.bottom > ink.t;
    });
    return [el.id, el.textContent, Math.round(over * 10) / 10, !cover, cover ? cover.id : null];
  }).filter(([, , over, seen]) => over > 0.5 || !seen))"""

failures = []
with Chromium(timeout=90) as c:
    url = "file://" + os.path.abspath(page)
    if not c.open_ready(url):
        sys.exit("smoke: the page did not get ready: errors %s" % c.eval("kusabi.errors"))
    errors = c.eval("kusabi.errors")
    if errors:
        failures.append("script errors: %s" % errors)
    shown = json.loads(c.eval(SHOWN % json.dumps([[e[0]] for e in expected])))
    for want, got in zip(expected, shown):
        if tuple(got) != want:
            failures.append("control %s: page shows %s, the core starts with %s"
                            % (want[0], got[1:], want[1:]))
    # The screen shows the core's bitmap, every pixel: the canvas, or the
    # picture the page was delivered with until the bitmap first changes.
    wrong = c.eval("""(() => {
      const g = """ + SHOWN_PIXELS + """, d = g.data;
      let wrong = 0;
      for (let y = 0; y < g.height; ++y)
        for (let x = 0; x < g.width; ++x) {
          const i = 4 * (y * g.width + x);
          if (((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]) !== kusabi.pixel(x, y)) ++wrong;
        }
      return wrong;
    })()""")
    if wrong:
        failures.append("%d canvas pixels differ from the core's bitmap" % wrong)
    for font in ("ipa", "noto"):
        if not c.open_ready(url + "?font=" + font):
            failures.append("the page did not get ready with ?font=" + font)
            continue
        # The angle panel too, shown.
        c.eval("""document.querySelector('#Check2 input').click();
                  new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))""")
        if c.eval("document.getElementById('Label5_0').hidden"):
            failures.append("with %s, the angle panel did not show" % font)
        for id, caption, over, seen, cover in json.loads(c.eval(CLIPPED)):
            failures.append("with %s, %s (%r) %s" % (
                font, id, caption, "overflows its box by %s px" % over if over > 0.5
                else "is covered by " + cover))

for f in failures:
    print("smoke:", f)
if failures:
    sys.exit(1)
print("smoke: %d controls as the core starts them, canvas as its bitmap, captions fit" % len(expected))
