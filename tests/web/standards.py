#!/usr/bin/python3
"""The page checked by the standard accessibility tools, with their figures
printed:

- axe-core run inside the page in one browser engine, at start-up, with the
  angle panel shown and with the memo pen on: no violation of a WCAG 2.0 or
  2.1 level A or AA rule. WCAG 2.2's rules (target size) are run too and
  reported, not failed: the layout's 17-pixel rows are smaller than 24 CSS
  pixels at scale 1.
- Lighthouse's accessibility category against the page in headless
  Chromium (--lighthouse): 100 on a desktop screen; on a phone held upright
  (the window at less than half its size) only the target size may fail.

    standards.py --engine chromium|firefox|webkit --page P --npm DIR [--lighthouse]
                 [--report FILE]

The figures go to standard output and, with --report, into FILE, which
make test prints at its end.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
from page import Failure, page_url  # noqa: E402

WCAG21 = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]
# Each state's steps: a control's id is clicked; "key:K" is the key K pressed
# on the drawing surface once it has the focus; "forced-colors" emulates a
# high-contrast system (Chromium only).
STATES = [("start-up", []), ("angle panel shown", ["Check2"]), ("memo pen on", ["Command3"]),
          ("the canvas focused, D chosen and moved", ["Check2", "key:d", "key:ArrowLeft"]),
          ("forced colours, the canvas focused", ["forced-colors", "Check2", "key:a"])]
KEY = """(() => { const f = document.getElementById('gamenFrame'); f.focus();
  for (const type of ['keydown', 'keyup'])
    f.dispatchEvent(new KeyboardEvent(type, {key: %s, bubbles: true, cancelable: true}));
  return 1; })()"""

FRAME_SIDES = """(() => { const f = getComputedStyle(document.getElementById('gamenFrame'));
  const t = document.createElement('div'); t.style.color = 'CanvasText'; document.body.append(t);
  const want = getComputedStyle(t).color; t.remove();
  return [f.borderTopColor, f.borderRightColor, f.borderBottomColor, f.borderLeftColor, want]; })()"""

RUN = """axe.run(document, {runOnly: {type: 'tag', values: %s}, resultTypes: ['violations']})
  .then(r => r.violations.map(v => ({id: v.id, impact: v.impact, tags: v.tags,
    help: v.help, nodes: v.nodes.map(n => n.target.join(' ')).slice(0, 8)})))"""


LINES = []


def say(line):
    print(line)
    LINES.append(line)


def axe(engine, page, axe_js):
    with open(axe_js, encoding="utf-8") as f:
        source = f.read()
    failures, report = [], []
    with browsers.ENGINES[engine](timeout=150) as b:
        for state, clicks in STATES:
            forced = "forced-colors" in clicks
            if forced and engine != "chromium":
                continue
            if engine == "chromium":
                b.command("Emulation.setEmulatedMedia", {"features": [
                    {"name": "forced-colors", "value": "active" if forced else "none"}]})
            b.open(page_url(page))
            b.wait_until("!!(window.kusabi && window.kusabi.ready)", 15, "window.kusabi")
            b.eval("kusabi.ready.then(() => new Promise(r => requestAnimationFrame(() =>"
                   " requestAnimationFrame(r))))")
            for c in clicks:
                if c.startswith("key:"):
                    b.eval(KEY % json.dumps(c[4:]))
                elif c != "forced-colors":
                    b.eval("(document.querySelector('#%s input') || document.getElementById('%s'))"
                           ".click()" % (c, c))
            b.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
            b.eval("(() => { (0, eval)(%s); return typeof axe; })()" % json.dumps(source))
            v21 = b.eval(RUN % json.dumps(WCAG21))
            v22 = [v for v in b.eval(RUN % json.dumps(WCAG21 + ["wcag22aa"]))
                   if v["id"] not in {w["id"] for w in v21}]
            if forced:
                # The frame's four sides in the system's text colour: its own
                # sunken grey and white would leave two sides unseen.
                sides = b.eval(FRAME_SIDES)
                if len(set(sides)) != 1:
                    failures.append("%s: the drawing surface's frame sides are %s, not all "
                                    "CanvasText" % (state, sides))
            errors = b.eval("kusabi.errors.map(String)")
            report.append((state, v21, v22))
            for v in v21:
                failures.append("%s: %s (%s, %s): %s" % (state, v["id"], v["impact"], v["help"],
                                                         ", ".join(v["nodes"])))
            if errors:
                failures.append("%s: kusabi.errors %s" % (state, errors))
    for state, v21, v22 in report:
        say("axe-core %s, %s: %d violations of WCAG 2.0/2.1 A and AA%s" % (
            engine, state, len(v21), "".join(
                "; WCAG 2.2 (reported only): %s, %d elements" % (v["id"], len(v["nodes"]))
                for v in v22)))
    return failures


def lighthouse(page, npm):
    """Lighthouse's accessibility score of the page served from 127.0.0.1
    (it does not take file:// addresses), as a laptop or a projector shows
    it (its desktop screen, 1350 x 940: the window fitted at 1.37), which
    must be 100, and on its phone held upright (412 x 823, the window at
    0.45), where only WCAG 2.2's target size may fail and is reported."""
    folder, name = os.path.split(os.path.abspath(page))
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    server = subprocess.Popen(["/usr/bin/python3", "-m", "http.server", str(port), "--bind",
                               "127.0.0.1", "--directory", folder],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    out = os.path.join(os.environ.get("TMPDIR", "/tmp"), "kusabi-lighthouse-%d.json" % os.getpid())
    failures, profile = [], None
    try:
        end = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), 0.2).close()
                break
            except OSError:
                if time.monotonic() > end:
                    raise Failure("the web server did not start")
                time.sleep(0.05)
        profile = tempfile.mkdtemp(prefix="kusabi-lighthouse-")
        for screen, flags, may_fail in [("desktop 1350 x 940", ["--preset=desktop"], set()),
                                        ("phone 412 x 823", ["--form-factor=mobile"],
                                         {"target-size"})]:
            r = subprocess.run(
                [os.path.join(npm, "node_modules", ".bin", "lighthouse"),
                 "http://127.0.0.1:%d/%s" % (port, name), "--only-categories=accessibility",
                 "--output=json", "--output-path=" + out, "--quiet",
                 "--chrome-flags=--headless=new --no-sandbox --user-data-dir=" + profile] + flags,
                env=dict(os.environ, CHROME_PATH=browsers.CHROMIUM), capture_output=True,
                text=True, timeout=120)
            if r.returncode != 0:
                raise Failure("lighthouse failed: %s" % (r.stderr.strip()[-800:] or r.returncode))
            with open(out) as f:
                result = json.load(f)
            score = result["categories"]["accessibility"]["score"]
            below = [k for k, a in result["audits"].items()
                     if a.get("scoreDisplayMode") == "binary" and a.get("score") == 0]
            say("Lighthouse %s accessibility score, %s: %d%s" % (
                result.get("lighthouseVersion", "?"), screen, round(score * 100),
                "; failing: " + ", ".join(below) if below else ""))
            unexpected = [k for k in below if k not in may_fail]
            if unexpected or (not may_fail and score < 1):
                failures.append("Lighthouse, %s: score %d, failing %s"
                                % (screen, round(score * 100), ", ".join(unexpected)))
    finally:
        server.terminate()
        server.wait(5)
        if os.path.exists(out):
            os.remove(out)
        if profile:
            shutil.rmtree(profile, ignore_errors=True)
    return failures


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--engine", required=True, choices=sorted(browsers.ENGINES))
    a.add_argument("--page", required=True)
    a.add_argument("--npm", required=True, help="the folder npm installed axe-core and lighthouse in")
    a.add_argument("--lighthouse", action="store_true")
    a.add_argument("--report")
    o = a.parse_args()
    axe_js = os.path.join(o.npm, "node_modules", "axe-core", "axe.min.js")
    if not os.path.isfile(axe_js):
        print("standards: %s is missing: run scripts/install-deps" % axe_js)
        return 1
    browsers.watchdog(200)
    try:
        failures = axe(o.engine, o.page, axe_js)
        if o.lighthouse:
            failures += lighthouse(o.page, o.npm)
    except (Failure, browsers.BrowserError) as e:
        failures = [str(e)]
    for f in failures:
        say("standards.%s: FAILED: %s" % (o.engine, f))
    if o.report:
        with open(o.report, "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in LINES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
