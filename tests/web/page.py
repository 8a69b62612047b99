"""The page under test in one browser, beside the native core playing the
same session: every pointer event the browser is sent is also written down
in canvas pixels (as the page maps it) for the native helper, so what the
page shows can be compared with what the core computes."""

import base64
import json
import math
import os
import subprocess
import sys
import tempfile


W, H = 802, 626  # the canvas
FRAME = (8, 48, 2)  # the canvas frame on the window, and its border

# The bitmap as the screen shows it, as ImageData, whatever context the page
# draws #gamen with (until the bitmap first changes, the picture the page
# was delivered with shows it: that picture). A JavaScript expression.
SHOWN_PIXELS = """(() => {
  const src = kusabi.shownPicture ? kusabi.shownPicture() : document.getElementById('gamen');
  const c = document.createElement('canvas');
  c.width = src.width; c.height = src.height;
  const g = c.getContext('2d');
  g.drawImage(src, 0, 0);
  return g.getImageData(0, 0, c.width, c.height);
})()"""

# Its pixels as RGB, base64.
GAMEN_RGB = """(() => {
  const d = """ + SHOWN_PIXELS + """.data;
  const out = new Uint8Array(d.length / 4 * 3);
  for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
    out[j] = d[i]; out[j + 1] = d[i + 1]; out[j + 2] = d[i + 2];
  }
  let s = '';
  for (let i = 0; i < out.length; i += 0x8000)
    s += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
  return btoa(s);
})()"""

# RGBA of the overlays drawn on canvases (canvas.layer: the grid, the
# straight lines, the focus mark and the eraser outline, bottom first) at
# the given canvas pixels (each holds the screen pixels it covers: the one
# under each canvas pixel's middle). The sides are boxes, not a canvas: what
# they show is read from the screen.
OVERLAY_AT = """((points) => {
  const src = document.getElementById('grid');
  const c = document.createElement('canvas');
  c.width = src.width; c.height = src.height;
  const g = c.getContext('2d');
  for (const layer of document.querySelectorAll('#gamenFrame > canvas.layer')) g.drawImage(layer, 0, 0);
  const k = document.getElementById('gamen').getBoundingClientRect().width * devicePixelRatio / 802;
  return points.map(([x, y]) =>
    Array.from(g.getImageData(Math.floor((x + 0.5) * k), Math.floor((y + 0.5) * k), 1, 1).data));
})(%s)"""

# Everything the controls show, read from the DOM; a hidden control's
# element shows its changes once it is shown, so what it holds meanwhile is
# read from the core's record (kusabi.record).
CONTROLS = """(() => {
  const out = {};
  for (const id of %s) {
    const e = document.getElementById(id);
    if (!e) { out[id] = null; continue; }
    const input = e.matches('input, button') ? e : e.querySelector('input, button');
    const w = getComputedStyle(e).fontWeight;
    out[id] = {caption: e.textContent, hidden: e.hidden || e.closest('[hidden]') !== null,
               shown: e.getClientRects().length > 0,
               disabled: input ? input.disabled : null, checked: input ? input.checked : null,
               bold: w === 'bold' || Number(w) >= 600, tag: e.tagName.toLowerCase(),
               type: input && input.tagName === 'INPUT' ? input.type : null,
               inputName: input ? input.name : null};
    if (out[id].hidden) {
      const r = kusabi.record(id);
      Object.assign(out[id], {caption: r.caption, bold: r.bold,
                              disabled: input ? !r.enabled : null, checked: input ? r.checked : null});
    }
  }
  return out;
})()"""

TWO_FRAMES = ("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))")

# The canvases on the drawable area whose pictures are drawn live (2D), by id:
# each has its whole picture copied for the compositor on every frame,
# changed or not. An overlay that has stood still shows a finished picture
# (`bitmaprenderer`), kept as it is; a canvas with no picture yet counts as
# finished too (asked for a finished one, it gives one).
LIVE_CANVASES = ("[...document.querySelectorAll('#gamenFrame > canvas')]"
                 ".filter((c) => !c.getContext('bitmaprenderer')).map((c) => c.id)")


class Failure(Exception):
    pass


class Native:
    """The native core behind web_expect, replaying the session so far."""

    def __init__(self, helper):
        self.helper = helper
        self.lines = []

    def reset(self):
        self.lines = []

    def add(self, line):
        self.lines.append(line)

    def ask(self, *questions):
        r = subprocess.run([self.helper], input="\n".join(self.lines + list(questions)) + "\n",
                           capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise Failure("web_expect failed: %s" % r.stderr.strip())
        return [json.loads(l) for l in r.stdout.splitlines()]

    def show(self):
        return self.ask("show")[0]

    def bitmap(self):
        with tempfile.NamedTemporaryFile(suffix=".rgb") as f:
            self.ask("bitmap " + f.name)
            return f.read()

    def layout(self):
        r = subprocess.run([self.helper], input="layout\n", capture_output=True, text=True,
                           timeout=30)
        return json.loads(r.stdout)


class Page:
    def __init__(self, browser, url, helper):
        self.b = browser
        self.url = url
        self.native = Native(helper)
        self.layout = self.native.layout()
        self.ids = [c["id"] for c in self.layout]
        self.kind = {c["id"]: c["kind"] for c in self.layout}

    # ---- the page

    def start(self):
        """A fresh page in its start-up state, and a fresh native core."""
        self.native.reset()
        self.b.open(self.url)
        self.wait_ready()

    def wait_ready(self):
        self.b.wait_until("!!(window.kusabi && window.kusabi.ready)", 15, "window.kusabi")
        ok = self.b.eval("Promise.race([kusabi.ready.then(() => 1),"
                         " new Promise(r => setTimeout(() => r(0), 15000))])")
        if not ok:
            raise Failure("kusabi.ready did not resolve within 15 s")
        if self.b.eval("document.documentElement.dataset.ready") != "1":
            raise Failure("kusabi.ready resolved but data-ready is not \"1\"")
        self.settle()

    def settle(self):
        self.b.eval(TWO_FRAMES)

    def errors(self):
        return self.b.eval("window.kusabi ? kusabi.errors.map(String) : ['no window.kusabi']")

    def expect_no_errors(self):
        if self.b.crashed():
            raise Failure("the page crashed")
        errors = self.errors()
        if errors:
            raise Failure("kusabi.errors: %s" % errors)

    def state(self):
        return self.b.eval("kusabi.state()")

    def rect(self, selector):
        return self.b.eval("(() => { const r = document.querySelector(%s)"
                           ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height];"
                           " })()" % json.dumps(selector))

    # ---- input

    def canvas_point(self, x, y, rect=None):
        """The whole viewport point over canvas pixel (x, y), and the canvas
        pixel the page maps that point to."""
        left, top, width, height = rect or self.rect("#gamen")
        cx = int(round(left + (x + 0.5) * width / W))
        cy = int(round(top + (y + 0.5) * height / H))
        return (cx, cy), (math.floor((cx - left) * W / width), math.floor((cy - top) * H / height))

    def pointer(self, pointer_type):
        return {"type": "pointer", "id": "p-" + pointer_type,
                "parameters": {"pointerType": pointer_type}, "actions": []}

    # W3C's button numbers (0 left, 1 middle, 2 right) as the core numbers them.
    CORE_BUTTON = {0: 1, 1: 4, 2: 2}

    def drag(self, points, pointer_type="mouse", rect=None, hold=None, button=0):
        """Press at the first canvas point, move through the others and
        release at the last; points may lie off the canvas. Each move waits
        until the page has shown the one before (the browser would merge
        moves within one frame, and the native core is to get the same
        ones). With hold, hold() runs before the release. `button` is W3C's
        number of the mouse button pressed."""
        core = self.CORE_BUTTON[button]
        rect = rect or self.rect("#gamen")
        mapped = [self.canvas_point(x, y, rect) for x, y in points]

        def play(*actions, release=False):
            src = self.pointer(pointer_type)
            src["actions"] = list(actions)
            self.b.actions([src], release=release)
            self.settle()

        # A press somewhere new comes to the core after a move there, from a
        # finger too, as the desktop's toolkit reports it.
        (vx, vy), (px, py) = mapped[0]
        self.native.add("move %d %d" % (px, py))
        self.native.add("press %d %d %d" % (px, py, core))
        play({"type": "pointerMove", "x": vx, "y": vy, "duration": 0},
             {"type": "pointerDown", "button": button})
        for (vx, vy), (px, py) in mapped[1:]:
            self.native.add("move %d %d" % (px, py))
            play({"type": "pointerMove", "x": vx, "y": vy, "duration": 0})
        if hold:
            hold()
        self.native.add("release %d %d %d" % (mapped[-1][1] + (core,)))
        play({"type": "pointerUp", "button": button}, release=True)
        return [m[1] for m in mapped]

    def click(self, control, times=1, native=True):
        """A real click (or several) in the middle of a control."""
        left, top, width, height = self.rect("#" + control)
        x, y = int(left + width / 2), int(top + height / 2)
        src = self.pointer("mouse")
        src["actions"].append({"type": "pointerMove", "x": x, "y": y, "duration": 0})
        for _ in range(times):
            src["actions"] += [{"type": "pointerDown", "button": 0},
                               {"type": "pointerUp", "button": 0}]
        self.b.actions([src])
        if native:
            name, _, index = control.partition("_")
            for _ in range(times):
                self.native.add("click %s %s" % (name, index or "-1"))
        self.settle()

    def keys(self, *values):
        src = {"type": "key", "id": "keyboard", "actions": []}
        for v in values:
            src["actions"] += [{"type": "keyDown", "value": v}, {"type": "keyUp", "value": v}]
        self.b.actions([src])

    # ---- what the page shows

    def gamen_rgb(self):
        return base64.b64decode(self.b.eval(GAMEN_RGB))

    def overlay_at(self, points):
        return self.b.eval(OVERLAY_AT % json.dumps(points))

    def controls(self):
        return self.b.eval(CONTROLS % json.dumps(self.ids))

    def texts_agree(self, want):
        """The letters and the name label: the page shows them as elements
        above the canvases (#Label2_0..3, #Label7), each at the core's place
        (in canvas pixels from the canvas's corner) with the core's text."""
        got = self.b.eval("""(() => {
          const g = document.getElementById('gamen').getBoundingClientRect(), out = {};
          for (const id of %s) {
            const e = document.getElementById(id);
            if (!e) { out[id] = null; continue; }
            const r = e.getBoundingClientRect();
            out[id] = {left: (r.left - g.left) * 802 / g.width, top: (r.top - g.top) * 626 / g.height,
                       text: e.textContent, children: e.children.length,
                       shown: !e.hidden && e.closest('[hidden]') === null && r.width > 0};
          }
          return out; })()""" % json.dumps(list(want["texts"])))
        problems = []
        for tid, n in want["texts"].items():
            g = got[tid]
            if g is None:
                problems.append("%s: no element" % tid)
                continue
            if g["shown"] != bool(n["visible"]):
                problems.append("%s: shown=%s, the core visible=%s" % (tid, g["shown"], n["visible"]))
            if g["text"] != n["caption"] or g["children"]:
                problems.append("%s: text %r (%d elements in it), the core %r"
                                % (tid, g["text"], g["children"], n["caption"]))
            if n["visible"] and (abs(g["left"] - n["left"]) > 1.5 or abs(g["top"] - n["top"]) > 1.5):
                problems.append("%s at canvas (%.1f, %.1f), the core (%s, %s)"
                                % (tid, g["left"], g["top"], n["left"], n["top"]))
        return problems

    def agree(self, what):
        """The page shows what the native core has after the same session:
        captions and every control's state in the DOM, the vertices and
        modes, and the canvas bitmap pixel for pixel."""
        self.expect_no_errors()
        want = self.native.show()
        got = self.controls()
        problems = []
        for row in self.layout:
            cid = row["id"]
            n, g = want["controls"][cid], got.get(cid)
            if g is None:
                problems.append("%s: no element" % cid)
                continue
            if g["caption"] != n["caption"]:
                problems.append("%s: shows %r, the core %r" % (cid, g["caption"], n["caption"]))
            if g["hidden"] == bool(n["visible"]):
                problems.append("%s: hidden=%s, the core visible=%s" % (cid, g["hidden"],
                                                                         n["visible"]))
            if row["kind"] != "label" and g["disabled"] == bool(n["enabled"]):
                problems.append("%s: disabled=%s, the core enabled=%s" % (cid, g["disabled"],
                                                                           n["enabled"]))
            if row["kind"] in ("option", "check") and g["checked"] != bool(n["checked"]):
                problems.append("%s: checked=%s, the core %s" % (cid, g["checked"], n["checked"]))
            if g["bold"] != bool(n["bold"]) and row["kind"] != "label":
                problems.append("%s: bold=%s, the core %s" % (cid, g["bold"], n["bold"]))
        problems += self.texts_agree(want)
        s = self.state()
        for key in ("A", "D"):
            if [s[key]["x"], s[key]["y"]] != want[key]:
                problems.append("%s at %s, the core %s" % (key, s[key], want[key]))
        for key, value in want["state"].items():
            if s.get(key) != value:
                problems.append("state.%s = %s, the core %s" % (key, s.get(key), value))
        shown, expected = self.gamen_rgb(), self.native.bitmap()
        if shown != expected:
            if len(shown) != len(expected):
                problems.append("#gamen holds %d bytes of RGB, the core's bitmap %d"
                                % (len(shown), len(expected)))
            else:
                diff = [i // 3 for i in range(0, len(shown), 3)
                        if shown[i:i + 3] != expected[i:i + 3]]
                x, y = diff[0] % W, diff[0] // W
                problems.append("#gamen differs from the core's bitmap in %d pixels, first at "
                                "(%d, %d): %s, the core %s" % (
                                    len(diff), x, y, shown[3 * diff[0]:3 * diff[0] + 3].hex(),
                                    expected[3 * diff[0]:3 * diff[0] + 3].hex()))
        if problems:
            raise Failure("%s: the page and the core disagree:\n    %s"
                          % (what, "\n    ".join(problems)))
        return want


def play(engine, label, step, failures):
    """Runs one scenario of a table and says how it went: ok, skip (the
    driver cannot do it) or FAIL, with its time; a failure's label goes into
    `failures`. A step that returns False did not apply and says nothing.
    False when the session ran out of time, so the table stops there."""
    import time
    import traceback
    import browsers
    t = time.monotonic()
    try:
        if step() is not False:
            print("ok   %s: %s (%.1f s)" % (engine, label, time.monotonic() - t))
    except browsers.Unsupported as e:
        print("skip %s: %s: %s" % (engine, label, e))
    except (Failure, browsers.BrowserError) as e:
        print("FAIL %s: %s: %s" % (engine, label, e))
        failures.append(label)
        if isinstance(e, browsers.BrowserError) and "ran out of time" in str(e):
            return False
    except Exception:
        print("FAIL %s: %s:\n%s" % (engine, label, traceback.format_exc()))
        failures.append(label)
    return True


def page_url(path):
    if not os.path.isfile(path):
        print("web: %s is missing: build the page with `make web` first" % path)
        sys.exit(1)
    return "file://" + os.path.abspath(path)
