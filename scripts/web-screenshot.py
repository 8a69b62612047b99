#!/usr/bin/python3
"""Screenshots of the page in headless Chromium, taken once it has painted.

usage: web-screenshot.py PAGE OUT.png [WIDTH HEIGHT] [--font=ipa|noto] [--click=ID]...
                         [--tab-to=ID] [--key=KEY]... [--forced-colors]

--click clicks the control with that id first (--click=Check2 shows the
angle panel, as docs/window.png does); --tab-to presses Tab until the
element with that id has the focus (--tab-to=gamenFrame); --key presses a
key there (Right, Left, Up, Down, Shift+Right, a, d, Space); --forced-colors
emulates a high-contrast system (forced-colors: active)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browsers import Chromium  # noqa: E402

args = [a for a in sys.argv[1:] if not a.startswith("--")]
font = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--font=")), None)
clicks = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--click=")]
tab_to = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--tab-to=")), None)
keys = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--key=")]
forced = "--forced-colors" in sys.argv[1:]
W3C = {"Tab": "\ue004", "Shift": "\ue008", "Left": "\ue012", "Up": "\ue013", "Right": "\ue014",
       "Down": "\ue015", "Space": " "}


def press(c, key):
    mods = key.split("+")[:-1]
    value = W3C.get(key.split("+")[-1], key.split("+")[-1])
    acts = [{"type": "keyDown", "value": W3C[m]} for m in mods]
    acts += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
    acts += [{"type": "keyUp", "value": W3C[m]} for m in reversed(mods)]
    c.actions([{"type": "key", "id": "keyboard", "actions": acts}])
page, out = args[0], args[1]
width, height = (int(args[2]), int(args[3])) if len(args) >= 4 else (917, 687)
url = "file://" + os.path.abspath(page) + ("?font=" + font if font else "")
with Chromium(width, height, timeout=60) as c:
    if forced:
        c.command("Emulation.setEmulatedMedia", {"features": [{"name": "forced-colors", "value": "active"}]})
    if not c.open_ready(url):
        sys.exit("web-screenshot: the page did not get ready")
    errors = c.eval("kusabi.errors")
    if errors:
        sys.exit("web-screenshot: script errors: %s" % errors)
    for id in clicks:
        c.eval("""document.getElementById(%r).click(); document.activeElement.blur();
                  new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))""" % id)
    focused = "((document.activeElement || {}).closest && document.activeElement.closest('[id]') || {}).id"
    if tab_to:
        for _ in range(40):
            if c.eval(focused) == tab_to:
                break
            press(c, "Tab")
        else:
            sys.exit("web-screenshot: Tab never reached %s" % tab_to)
    for k in keys:
        press(c, k)
    c.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    with open(out, "wb") as f:
        f.write(c.png())
print("web-screenshot:", out)
