#!/usr/bin/python3
"""Screenshots of the page in headless Chromium, taken once it has painted.

usage: web-screenshot.py PAGE OUT.png [WIDTH HEIGHT] [--font=ipa|noto] [--click=ID]...

--click clicks the control with that id first (--click=Check2 shows the
angle panel, as docs/window.png does)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browsers import Chromium  # noqa: E402

args = [a for a in sys.argv[1:] if not a.startswith("--")]
font = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--font=")), None)
clicks = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--click=")]
page, out = args[0], args[1]
width, height = (int(args[2]), int(args[3])) if len(args) >= 4 else (917, 687)
url = "file://" + os.path.abspath(page) + ("?font=" + font if font else "")
with Chromium(width, height, timeout=60) as c:
    if not c.open_ready(url):
        sys.exit("web-screenshot: the page did not get ready")
    errors = c.eval("kusabi.errors")
    if errors:
        sys.exit("web-screenshot: script errors: %s" % errors)
    for id in clicks:
        c.eval("""document.getElementById(%r).click(); document.activeElement.blur();
                  new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))""" % id)
    with open(out, "wb") as f:
        f.write(c.png())
print("web-screenshot:", out)
