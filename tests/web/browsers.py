"""One small driver per browser engine, all offering the same operations:
open a file, wait until the page is painted, evaluate JavaScript, play W3C
pointer and key actions, take a screenshot, print to PDF where the engine
can, and read the accessibility tree.

Every browser runs in a process group of its own with a private profile and
is killed as a whole at the end, and every wait has a deadline, so a hung
browser can never hang a test run.
"""

import base64
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

CHROMIUM = "/usr/bin/chromium"
FIREFOX = "/usr/bin/firefox-esr"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
CONVERT = "/usr/bin/convert"


class BrowserError(Exception):
    pass


class Unsupported(Exception):
    """A step the engine's driver cannot do; the caller skips it and says so."""


def watchdog(seconds):
    """Raises BrowserError in the main thread after `seconds`, however a
    driver call is blocked, so the caller's cleanup still ends the browsers
    before the test runner's own timeout would leave them behind."""
    def expire(signum, frame):
        raise BrowserError("the whole run ran out of time (%d s)" % seconds)
    signal.signal(signal.SIGALRM, expire)
    signal.alarm(seconds)


def kill_group(proc):
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        pass


def decode_png(data):
    """(width, height, rows of RGB bytes) of an 8-bit, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise BrowserError("not a PNG")
    pos, idat, width = 8, [], 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or colour not in (2, 6):
                raise BrowserError("unexpected PNG format %d/%d/%d" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        prev = line
        if channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            rows.append(bytes(rgb))
        else:
            rows.append(bytes(line))
    return width, height, rows


class Image:
    """An RGB picture: a screenshot or a rasterised page."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @classmethod
    def png(cls, data):
        # ImageMagick decodes a screen of device pixels in milliseconds; the
        # decoder here takes seconds for one.
        if os.path.exists(CONVERT):
            r = subprocess.run([CONVERT, "png:-", "ppm:-"], input=data, capture_output=True,
                               timeout=60)
            if r.returncode == 0:
                return cls.ppm(r.stdout)
        return cls(*decode_png(data))

    @classmethod
    def ppm(cls, data):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if not m:
            raise BrowserError("not a PPM")
        w, h = int(m.group(1)), int(m.group(2))
        body = data[m.end():]
        return cls(w, h, [body[y * w * 3:(y + 1) * w * 3] for y in range(h)])

    def rgb(self, x, y):
        r = self.rows[y]
        return (r[3 * x] << 16) | (r[3 * x + 1] << 8) | r[3 * x + 2]


class Browser:
    """The operations every engine offers; an engine that cannot do one
    raises Unsupported."""

    name = "?"
    touch_is_mouse = False
    prints = False  # whether print_pdf works

    def __init__(self, width, height, timeout):
        self.width, self.height = width, height
        self.deadline = time.monotonic() + timeout
        self.profile = tempfile.mkdtemp(prefix="kusabi-%s-" % self.name)
        self.proc = None

    def remaining(self):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise BrowserError("%s: the session ran out of time" % self.name)
        return left

    def close(self):
        kill_group(self.proc)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # JavaScript: an expression, awaited if it is a promise; JSON values only.
    def eval(self, expression):
        raise NotImplementedError

    def wait_until(self, expression, seconds=10, what=None):
        end = time.monotonic() + seconds
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.monotonic() > end:
                raise BrowserError("%s: timed out waiting for %s" % (self.name, what or expression))
            time.sleep(0.02)

    def open(self, url):
        raise NotImplementedError

    def open_ready(self, url, seconds=15):
        """Opens the page and waits for kusabi.ready and two frames after it,
        so that the screen shows what was painted; False if it never came."""
        self.open(url)
        self.wait_until("!!(window.kusabi && window.kusabi.ready)", seconds, "window.kusabi")
        return self.eval("""Promise.race([
            kusabi.ready.then(() => new Promise(r => requestAnimationFrame(() =>
                requestAnimationFrame(() => r(true))))),
            new Promise(r => setTimeout(() => r(false), %d))])""" % (seconds * 1000))

    # W3C action sources, as WebDriver's Perform Actions takes them.
    def actions(self, sources, release=True):
        """Plays them; release=False leaves held buttons held for the next call."""
        raise NotImplementedError

    def screenshot(self):
        raise NotImplementedError

    def set_viewport(self, width, height, ratio=1):
        """The viewport's size in CSS pixels and its device pixels per CSS
        pixel; the page sees a resize. Unsupported where the driver cannot."""
        raise Unsupported("%s cannot set the viewport" % self.name)

    def print_pdf(self):
        raise Unsupported("%s has no print command" % self.name)

    def accessible(self, element_id):
        """(role, name) of the element with this id, from the accessibility tree."""
        raise NotImplementedError

    def type_text(self, element_id, text):
        raise NotImplementedError


# ---- Chromium: the DevTools protocol over a pipe

class Chromium(Browser):
    name = "chromium"
    prints = True

    def __init__(self, width=917, height=687, timeout=120, mobile=False):
        super().__init__(width, height, timeout)
        self.mobile = mobile
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():
            # Out of the way first, in case a pipe end is itself 3 or 4.
            import fcntl
            a = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
            b = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.setsid()
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
             "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--allow-file-access-from-files", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.profile, "stderr.log"), "wb"),
            preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next = 0
        self.events = []
        self.session = None
        target = self.command("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.command("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        # Inspector tells of a crashed page.
        for domain in ("Page", "Runtime", "Accessibility", "DOM", "Inspector"):
            self.command(domain + ".enable")
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        if mobile:
            self.command("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            n = os.write(self._to_browser, data)
            data = data[n:]

    def _receive(self):
        while b"\0" not in self._buffer:
            ready, _, _ = select.select([self._from_browser], [], [], min(self.remaining(), 1))
            if not ready:
                if self.proc.poll() is not None:
                    raise BrowserError("chromium exited (%s)" % self.proc.returncode)
                continue
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise BrowserError("chromium closed its pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def command(self, method, params=None, session=True):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        self._send(message)
        while True:
            reply = self._receive()
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)
            if reply.get("method") in ("Inspector.targetCrashed", "Target.targetCrashed"):
                raise BrowserError("the page crashed")

    def crashed(self):
        return any(e.get("method") in ("Inspector.targetCrashed", "Target.targetCrashed")
                   for e in self.events)

    def open(self, url):
        self.command("Page.navigate", {"url": url})

    def eval(self, expression):
        r = self.command("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                              "returnByValue": True})
        if "exceptionDetails" in r:
            raise BrowserError("script failed: %s" % json.dumps(r["exceptionDetails"])[:600])
        return r["result"].get("value")

    def actions(self, sources, release=True):
        # Tick by tick, as WebDriver plays them; each pointer keeps its place
        # and its held button from one call to the next, as WebDriver's do.
        state = self._pointers = getattr(self, "_pointers", {})
        length = max(len(s["actions"]) for s in sources)
        for tick in range(length):
            pause = 0
            for s in sources:
                if tick >= len(s["actions"]):
                    continue
                a = s["actions"][tick]
                st = state.setdefault(s["id"], {"x": 0, "y": 0, "down": False, "mods": 0})
                if a["type"] == "pause":
                    pause = max(pause, a.get("duration", 0))
                elif s["type"] == "key":
                    self._key(a)
                elif s.get("parameters", {}).get("pointerType") == "touch":
                    self._touch(st, a)
                else:
                    self._mouse(st, a)
            if pause:
                time.sleep(pause / 1000)
        if release:
            # As WebDriver's Release Actions: whatever is held goes up.
            for s in sources:
                st = state.get(s["id"])
                if s["type"] == "pointer" and st and st["down"]:
                    if s.get("parameters", {}).get("pointerType") == "touch":
                        self._touch(st, {"type": "pointerUp", "button": 0})
                        continue
                    for button, (_, mask) in self.BUTTONS.items():
                        if st.get("buttons", 0) & mask:
                            self._mouse(st, {"type": "pointerUp", "button": button})
            for value in ("\ue008", "\ue009", "\ue03d"):
                if self._modifiers & self.MODIFIERS[self.KEYS[value][0]]:
                    self._key({"type": "keyUp", "value": value})

    # W3C's button numbers: the DevTools protocol's names and held-button bits.
    BUTTONS = {0: ("left", 1), 1: ("middle", 4), 2: ("right", 2)}

    def _mouse(self, st, a):
        held = st.get("buttons", 0)
        if a["type"] == "pointerMove":
            st["x"], st["y"] = a["x"], a["y"]
            name = next((n for n, m in self.BUTTONS.values() if held & m), "none")
            kind, extra = "mouseMoved", {"button": name, "buttons": held}
        else:
            name, mask = self.BUTTONS[a.get("button", 0)]
            if a["type"] == "pointerDown":
                # Presses at one place within half a second count up, as a
                # WebDriver's do: a double and a triple click.
                now, last = time.monotonic(), st.get("last_press")
                again = last and last[:3] == (st["x"], st["y"], name) and now - last[3] < 0.5
                st["count"] = st.get("count", 1) + 1 if again else 1
                st["last_press"] = (st["x"], st["y"], name, now)
                st["buttons"] = held | mask
                kind = "mousePressed"
            else:
                st["buttons"] = held & ~mask
                kind = "mouseReleased"
            st["down"] = st["buttons"] != 0
            extra = {"button": name, "buttons": st["buttons"], "clickCount": st.get("count", 1)}
        params = {"type": kind, "x": st["x"], "y": st["y"], "modifiers": self._modifiers}
        params.update(extra)
        self.command("Input.dispatchMouseEvent", params)

    def _touch(self, st, a):
        if a["type"] == "pointerMove":
            st["x"], st["y"] = a["x"], a["y"]
            if not st["down"]:
                return
            kind = "touchMove"
        elif a["type"] == "pointerDown":
            st["down"] = True
            kind = "touchStart"
        else:
            st["down"] = False
            kind = "touchEnd"
        points = [] if kind == "touchEnd" else [{"x": st["x"], "y": st["y"], "id": 1}]
        self.command("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    KEYS = {"\ue004": ("Tab", "Tab", 9), "\ue00c": ("Escape", "Escape", 27),
            "\ue007": ("Enter", "Enter", 13), "\ue008": ("Shift", "ShiftLeft", 16),
            "\ue009": ("Control", "ControlLeft", 17), "\ue03d": ("Meta", "MetaLeft", 91),
            "\ue012": ("ArrowLeft", "ArrowLeft", 37), "\ue013": ("ArrowUp", "ArrowUp", 38),
            "\ue014": ("ArrowRight", "ArrowRight", 39), "\ue015": ("ArrowDown", "ArrowDown", 40),
            " ": (" ", "Space", 32)}
    # The protocol's modifier bits.
    MODIFIERS = {"Control": 2, "Meta": 4, "Shift": 8}
    _modifiers = 0

    def _key(self, a):
        key, code, vk = self.KEYS.get(a["value"], (a["value"], "", 0))
        if len(key) == 1 and key.isascii() and key.isalpha():
            code, vk = "Key" + key.upper(), ord(key.upper())
        kind = "keyDown" if a["type"] == "keyDown" else "keyUp"
        if key in self.MODIFIERS:
            bit = self.MODIFIERS[key]
            self._modifiers = self._modifiers | bit if kind == "keyDown" else self._modifiers & ~bit
        params = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": vk,
                  "modifiers": self._modifiers}
        if kind == "keyDown" and key == "Enter":
            params["text"] = "\r"
        elif kind == "keyDown" and len(key) == 1 and not self._modifiers & 6:
            params["text"] = key.upper() if self._modifiers & 8 and key.isalpha() else key
        self.command("Input.dispatchKeyEvent", params)

    def type_text(self, element_id, text):
        self.eval("document.getElementById(%s).focus()" % json.dumps(element_id))
        self.command("Input.insertText", {"text": text})

    def png(self):
        """The viewport as PNG bytes."""
        r = self.command("Page.captureScreenshot", {"format": "png"})
        return base64.b64decode(r["data"])

    def screenshot(self):
        return Image.png(self.png())

    def set_viewport(self, width, height, ratio=1):
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": ratio,
                      "mobile": self.mobile})
        self.width, self.height = width, height

    def print_pdf(self):
        # A4, landscape, with the headers and footers a learner may have
        # on: the page's own style sheet decides the rest.
        r = self.command("Page.printToPDF", {"landscape": True, "paperWidth": 8.27,
                                             "paperHeight": 11.69, "printBackground": True,
                                             "preferCSSPageSize": True,
                                             "displayHeaderFooter": True})
        return base64.b64decode(r["data"])

    def accessible(self, element_id):
        doc = self.command("DOM.getDocument", {"depth": 0})
        node = self.command("DOM.querySelector", {"nodeId": doc["root"]["nodeId"],
                                                  "selector": "#" + element_id})["nodeId"]
        if not node:
            return None
        nodes = self.command("Accessibility.getPartialAXTree",
                             {"nodeId": node, "fetchRelatives": False})["nodes"]
        for n in nodes:
            if not n.get("ignored"):
                return n["role"]["value"], n.get("name", {}).get("value", "")
        return None

    def description(self, element_id):
        """The accessible description of the element, as the tree has it."""
        doc = self.command("DOM.getDocument", {"depth": 0})
        node = self.command("DOM.querySelector", {"nodeId": doc["root"]["nodeId"],
                                                  "selector": "#" + element_id})["nodeId"]
        if not node:
            return None
        for n in self.command("Accessibility.getPartialAXTree",
                              {"nodeId": node, "fetchRelatives": False})["nodes"]:
            if not n.get("ignored"):
                return n.get("description", {}).get("value", "")
        return None

    def ax_tree(self):
        return self.command("Accessibility.getFullAXTree")["nodes"]


# ---- Firefox: WebDriver BiDi over a WebSocket

class Firefox(Browser):
    name = "firefox"
    prints = True

    def __init__(self, width=917, height=687, timeout=120):
        import websocket
        super().__init__(width, height, timeout)
        log = open(os.path.join(self.profile, "stderr.log"), "w+b")
        env = dict(os.environ, MOZ_HEADLESS="1")
        self.proc = subprocess.Popen(
            [FIREFOX, "--headless", "--remote-debugging-port=0", "--profile", self.profile,
             "--no-remote", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log, env=env,
            start_new_session=True)
        url = None
        while url is None:
            self.remaining()
            if self.proc.poll() is not None:
                raise BrowserError("firefox exited (%s)" % self.proc.returncode)
            log.seek(0)
            m = re.search(rb"WebDriver BiDi listening on (ws://\S+)", log.read())
            if m:
                url = m.group(1).decode()
            else:
                time.sleep(0.05)
        self.ws = websocket.create_connection(url + "/session", suppress_origin=True,
                                              timeout=min(self.remaining(), 30))
        self._next = 0
        self.events = []
        self.command("session.new", {"capabilities": {}})
        self.command("session.subscribe", {"events": ["log.entryAdded"]})
        tree = self.command("browsingContext.getTree", {})
        self.context = tree["contexts"][0]["context"]
        self.command("browsingContext.setViewport",
                     {"context": self.context, "viewport": {"width": width, "height": height}})

    def command(self, method, params):
        self._next += 1
        self.ws.settimeout(min(self.remaining(), 60))
        self.ws.send(json.dumps({"id": self._next, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self._next:
                if reply.get("type") == "error":
                    if reply.get("error") == "unsupported operation":
                        raise Unsupported("%s: %s" % (method, reply.get("message")))
                    raise BrowserError("%s: %s %s" % (method, reply.get("error"),
                                                      reply.get("message")))
                return reply["result"]
            self.events.append(reply)

    def crashed(self):
        return self.proc.poll() is not None

    def open(self, url):
        self.command("browsingContext.navigate", {"context": self.context, "url": url,
                                                  "wait": "complete"})

    def eval(self, expression):
        r = self.command("script.evaluate", {
            "expression": "(async () => JSON.stringify(await (%s)))()" % expression,
            "target": {"context": self.context}, "awaitPromise": True})
        if r["type"] == "exception":
            raise BrowserError("script failed: %s" % json.dumps(r["exceptionDetails"])[:600])
        value = r["result"].get("value")
        return None if value is None else json.loads(value)

    def actions(self, sources, release=True):
        try:
            self.command("input.performActions", {"context": self.context, "actions": sources})
        finally:
            # A failed sequence must not leave a button held for the next.
            if release:
                self.command("input.releaseActions", {"context": self.context})

    def type_text(self, element_id, text):
        self.eval("document.getElementById(%s).focus()" % json.dumps(element_id))
        keys = []
        for ch in text:
            keys += [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
        self.actions([{"type": "key", "id": "keyboard", "actions": keys}])

    def screenshot(self):
        r = self.command("browsingContext.captureScreenshot", {"context": self.context})
        return Image.png(base64.b64decode(r["data"]))

    def set_viewport(self, width, height, ratio=1):
        self.command("browsingContext.setViewport",
                     {"context": self.context, "viewport": {"width": width, "height": height},
                      "devicePixelRatio": ratio})
        self.width, self.height = width, height

    def print_pdf(self):
        r = self.command("browsingContext.print", {
            "context": self.context, "orientation": "landscape", "background": True,
            "page": {"width": 21.0, "height": 29.7}})
        return base64.b64decode(r["data"])

    def accessible(self, element_id):
        """Found by its role and name in the accessibility tree: the tree's
        node for that role and name must be the element itself."""
        raise Unsupported("firefox: use locate()")

    def locate(self, role, name):
        """The ids of the controls (the element, or the nearest one with an id
        around it) that the accessibility tree gives this role and name."""
        r = self.command("browsingContext.locateNodes", {
            "context": self.context, "maxNodeCount": 50,
            "locator": {"type": "accessibility", "value": {"role": role, "name": name}}})
        ids = []
        for node in r["nodes"]:
            v = self.command("script.callFunction", {
                "functionDeclaration": "(e) => (e.closest('[id]') || {id: ''}).id",
                "arguments": [{"sharedId": node["sharedId"]}], "awaitPromise": False,
                "target": {"context": self.context}})
            ids.append(v["result"].get("value", ""))
        return ids


# ---- WebKitGTK: WebDriver classic through selenium, under a private Xvfb

def display_taken(n):
    """Whether an X server holds display n. A lock whose server is gone (one
    killed outright cannot remove it) does not count: Xvfb replaces it."""
    try:
        with open("/tmp/.X%d-lock" % n) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return os.path.exists("/tmp/.X11-unix/X%d" % n)
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def stop_x(proc):
    """Ends the X server so that it removes its lock and socket itself."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(3)
    except subprocess.TimeoutExpired:
        kill_group(proc)


def start_private_x(size="1280x1024"):
    """A private Xvfb on the first free display from :151 to :250."""
    for n in range(151, 251):
        if display_taken(n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", size + "x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        end = time.monotonic() + 10
        while time.monotonic() < end and proc.poll() is None:
            try:
                with open("/tmp/.X%d-lock" % n) as f:
                    if f.read().strip() == str(proc.pid) and os.path.exists("/tmp/.X11-unix/X%d" % n):
                        return proc, ":%d" % n
            except OSError:
                pass
            time.sleep(0.05)
        stop_x(proc)
    raise BrowserError("no free X display for WebKit")


class WebKit(Browser):
    name = "webkit"
    touch_is_mouse = True

    def __init__(self, width=917, height=687, timeout=120, ratio=1):
        super().__init__(width, height, timeout)
        from selenium import webdriver
        # Room for the largest viewport the tests ask for, in device pixels.
        self.xvfb, display = start_private_x("1280x1024" if ratio == 1 else
                                             "%dx%d" % (2000 * ratio, 1200 * ratio))
        os.environ["DISPLAY"] = display
        # GTK scales its windows by a whole factor only, set at start.
        self.ratio = ratio
        os.environ["GDK_SCALE"] = str(ratio)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        runtime = os.path.join(self.profile, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        o = webdriver.WebKitGTKOptions()
        o.binary_location = MINIBROWSER
        o.add_argument("--automation")
        # The driver and MiniBrowser in a process group of their own.
        import selenium.webdriver.common.service as service_module
        original = subprocess.Popen

        def popen(*args, **kwargs):
            kwargs["start_new_session"] = True
            return original(*args, **kwargs)

        service_module.subprocess.Popen = popen
        try:
            self.d = webdriver.WebKitGTK(options=o, executable_path=WEBKIT_DRIVER)
        finally:
            service_module.subprocess.Popen = original
        self.proc = self.d.service.process
        self.d.set_script_timeout(30)
        self.d.set_page_load_timeout(30)
        self.set_viewport(width, height, ratio)

    def set_viewport(self, width, height, ratio=1):
        if ratio != self.ratio:
            raise Unsupported("webkit: GTK sets the device pixel ratio at start, to a whole "
                              "number (this browser: %s)" % self.ratio)
        self.d.set_window_rect(0, 0, width, height)
        # The window's decorations and toolbar take room: grow it until the
        # page's viewport is as asked.
        for _ in range(3):
            vw, vh = self.d.execute_script("return [innerWidth, innerHeight]")
            if (vw, vh) == (width, height):
                break
            r = self.d.get_window_rect()
            self.d.set_window_rect(0, 0, r["width"] + width - vw, r["height"] + height - vh)
        self.width, self.height = width, height

    def close(self):
        try:
            if getattr(self, "d", None):
                self.d.quit()
        except Exception:
            pass
        kill_group(self.proc)
        stop_x(getattr(self, "xvfb", None))
        shutil.rmtree(self.profile, ignore_errors=True)

    def crashed(self):
        return False

    def open(self, url):
        self.d.get(url)

    def eval(self, expression):
        self.remaining()
        return self._unwrap(self.d.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "Promise.resolve().then(() => (%s)).then("
            "v => done(JSON.stringify(v === undefined ? null : v)),"
            " e => done(JSON.stringify({__error: String(e && e.stack || e)})));" % expression))

    @staticmethod
    def _unwrap(text):
        value = json.loads(text)
        if isinstance(value, dict) and "__error" in value:
            raise BrowserError("script failed: " + value["__error"][:600])
        return value

    def actions(self, sources, release=True):
        from selenium.webdriver.remote.command import Command
        try:
            self.d.execute(Command.W3C_ACTIONS, {"actions": sources})
        finally:
            if release:
                self.d.execute(Command.W3C_CLEAR_ACTIONS)

    def type_text(self, element_id, text):
        from selenium.webdriver.common.by import By
        self.d.find_element(By.ID, element_id).send_keys(text)

    def screenshot(self):
        return Image.png(self.d.get_screenshot_as_png())

    def accessible(self, element_id):
        from selenium.webdriver.common.by import By
        e = self.d.find_element(By.ID, element_id)
        return e.aria_role, e.accessible_name


ENGINES = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
