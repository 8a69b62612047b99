#!/usr/bin/python3
"""The hosted site (make site) in one browser engine, served from a
sub-folder of a local web server as a school's server would serve it:

- the first visit registers the worker and shows the working window;
- with the server stopped, a reload shows the full working window (a drag
  changes the values as the native core does, 印刷 asks for the name);
- after a rebuild that changes the page, the next visit with the server
  back gets the new page, and only the new build is kept;
- the manifest's icons decode at their sizes; in Chromium the manifest
  parses with no errors and nothing keeps the page from being installed;
- opened from a file, the site's page and the single-file page register
  no worker and report nothing.

    hosted.py --engine chromium|firefox|webkit --site build-web/site
            --page build-web/kusabi.html --build-site scripts/build-site.sh --expect web_expect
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
from page import Failure, Page  # noqa: E402

FOLDER = "school/kusabi"  # where the site sits on the server
MARKER = '<meta name="kusabi-build" content="second">'


def check(condition, message):
    if not condition:
        raise Failure(message)


class Server:
    """python3's static file server on 127.0.0.1, stopped and started again
    on the same port to play the network going away and coming back."""

    def __init__(self, root):
        self.root = root
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        self.port = s.getsockname()[1]
        s.close()
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", "-m", "http.server", str(self.port), "--bind", "127.0.0.1",
             "--directory", self.root], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise Failure("the web server did not start")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
        self.proc = None
        try:
            socket.create_connection(("127.0.0.1", self.port), 0.5).close()
            raise Failure("the web server still answers after it was stopped")
        except OSError:
            pass


def version_of(site):
    with open(os.path.join(site, "sw.js")) as f:
        for line in f:
            if line.startswith("const VERSION = "):
                return line.split("'")[1]
    raise Failure("%s/sw.js names no version" % site)


def worker_ready(p):
    """Waits until the worker controls the page, and returns its scope."""
    b = p.b
    b.wait_until("kusabi.worker !== 'registering'", 15, "the worker's registration")
    state = b.eval("kusabi.worker")
    check(state == "registered", "the worker did not register: %s" % state)
    scope = b.eval("navigator.serviceWorker.ready.then(r => r.scope)")
    b.wait_until("!!navigator.serviceWorker.controller", 15, "the worker to control the page")
    return scope


def kept_builds(b):
    return sorted(b.eval("caches.keys()"))


def wait_kept(b, want, what):
    end = time.monotonic() + 20
    while True:
        got = kept_builds(b)
        if got == want:
            return
        if time.monotonic() > end:
            raise Failure("%s: the browser keeps %s, expected %s" % (what, got, want))
        time.sleep(0.1)


def working(p, what, start=(600, 150)):
    """A drag of A changes the values exactly as the native core's, and
    印刷 opens the name prompt."""
    # While the panel hides the value, its element shows its changes once
    # shown: the core's record holds it meanwhile.
    value = ("(() => { const e = document.getElementById('Label5_0');"
             " return e.closest('[hidden]') ? kusabi.record(e.id).caption : e.textContent; })()")
    before = p.b.eval(value)
    x, y = start
    p.drag([(x, y), (x - 20, y + 10), (x - 60, y + 40)])
    want = p.agree(what + ": after a drag of A")
    check(want["state"]["dragTarget"] == 0, "%s: the drag did not end" % what)
    s = p.state()
    check([s["A"]["x"], s["A"]["y"]] == [x - 60, y + 40], "%s: A did not follow the drag: %s"
          % (what, s["A"]))
    after = p.b.eval(value)
    check(after != before, "%s: ∠A still reads %r after the drag" % (what, after))
    p.click("Command6", native=False)
    p.b.wait_until("document.getElementById('nameDialog').open", 5, what + ": the name prompt")
    prompt = p.b.eval("document.getElementById('namePrompt').textContent")
    check(prompt.startswith("名前を入力してください。"), "%s: the prompt reads %r" % (what, prompt))
    p.b.eval("document.getElementById('nameCancel').click()")
    p.settle()
    p.expect_no_errors()


def icons_decode(p, what):
    """Every icon the manifest and the page name, decoded by the browser at
    the size it is announced with."""
    got = p.b.eval("""(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const base = new URL(link.href);
      const m = await (await fetch(base)).json();
      const all = m.icons.map(i => [new URL(i.src, base).href, i.sizes]);
      all.push([document.querySelector('link[rel="apple-touch-icon"]').href, '180x180']);
      const out = [];
      for (const [src, sizes] of all) {
        const r = await fetch(src);
        const img = await createImageBitmap(await r.blob());
        out.push([src, sizes, r.headers.get('content-type'), img.width + 'x' + img.height]);
      }
      return [m, out];
    })()""")
    manifest, icons = got
    for src, sizes, kind, decoded in icons:
        check(decoded == sizes, "%s: %s decodes as %s, announced as %s" % (what, src, decoded, sizes))
        check(kind == "image/png", "%s: %s is served as %s" % (what, src, kind))
    sizes = {(i["sizes"], i.get("purpose", "any")) for i in manifest["icons"]}
    for need in [("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")]:
        check(need in sizes, "%s: the manifest has no %s icon for %s" % (what, *need))
    for key, value in [("lang", "ja"), ("start_url", "./"), ("scope", "./"),
                       ("display", "standalone"), ("orientation", "landscape"),
                       ("theme_color", "#c0ffc0"), ("background_color", "#c0ffc0")]:
        check(manifest.get(key) == value, "%s: manifest %s is %r, expected %r"
              % (what, key, manifest.get(key), value))
    check(manifest.get("name") and manifest.get("short_name"), "%s: the manifest is unnamed" % what)
    return manifest


def installable(b):
    """Chromium's own reading of the manifest, and what it says keeps the
    page from being installed."""
    m = b.command("Page.getAppManifest")
    check(m.get("url", "").endswith("/%s/manifest.webmanifest" % FOLDER),
          "Chromium found the manifest at %r" % m.get("url"))
    check(not m.get("errors"), "the manifest has errors: %s" % m.get("errors"))
    errors = b.command("Page.getInstallabilityErrors").get("installabilityErrors", [])
    check(not errors, "Chromium says the page cannot be installed: %s" % errors)


def silent_from_file(b, path, expect, engine):
    """Opened from file://, the page works, has no worker and reports no
    error, neither to the page nor to the console."""
    p = Page(b, "file://" + os.path.abspath(path), expect)
    marks = len(b.events) if hasattr(b, "events") else 0
    p.start()
    p.expect_no_errors()
    check(b.eval("kusabi.worker") == "none", "%s from a file: worker %s" % (path, b.eval("kusabi.worker")))
    if engine == "chromium":
        bad = [e for e in b.events[marks:] if e.get("method") in ("Runtime.exceptionThrown",)
               or (e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error")
               or (e.get("method") == "Runtime.consoleAPICalled" and e["params"]["type"] == "error")]
        check(not bad, "%s from a file: the console says %s" % (path, json.dumps(bad)[:400]))
    elif engine == "firefox":
        bad = [e for e in b.events[marks:] if e.get("method") == "log.entryAdded"
               and e["params"].get("level") == "error"]
        check(not bad, "%s from a file: the console says %s" % (path, json.dumps(bad)[:400]))


def run(engine, site, page, build_site, expect):
    root = tempfile.mkdtemp(prefix="kusabi-site-")
    served = os.path.join(root, FOLDER)
    shutil.copytree(site, served)
    first = version_of(served)
    server = Server(root)
    url = "http://127.0.0.1:%d/%s/" % (server.port, FOLDER)
    skipped = []
    try:
        server.start()
        with browsers.ENGINES[engine](timeout=150) as b:
            if engine == "chromium":
                b.command("Log.enable")
            p = Page(b, url, expect)

            # The first visit: the worker registers and keeps the build.
            p.start()
            scope = worker_ready(p)
            check(scope == url, "the worker's scope is %s, the site's folder %s" % (scope, url))
            wait_kept(b, ["kusabi-" + first], "after the first visit")
            working(p, "first visit")
            icons_decode(p, "first visit")
            if engine == "chromium":
                installable(b)
            else:
                skipped.append("the manifest's parse and installability errors (Chromium's "
                               "DevTools only)")

            # The network gone: the folder's address and index.html alike.
            server.stop()
            for address in (url, url + "index.html?font=ipa"):
                p.url = address
                p.start()
                check(b.eval("!!navigator.serviceWorker.controller"),
                      "offline at %s: the worker does not serve the page" % address)
                working(p, "offline at " + address)

            # A new build on the server; the next visit with the network
            # back gets it, and then it is the one kept.
            with open(page, encoding="utf-8") as f:
                text = f.read()
            changed = os.path.join(root, "changed.html")
            with open(changed, "w", encoding="utf-8") as f:
                f.write(text.replace("<title>", MARKER + "\n<title>", 1))
            subprocess.run(["bash", build_site, changed, served], check=True,
                           stdout=subprocess.DEVNULL)
            second = version_of(served)
            check(second != first, "the rebuild kept the version %s" % first)
            server.start()
            p.url = url
            p.start()
            check(b.eval("!!document.querySelector('meta[name=\"kusabi-build\"]')"),
                  "the first visit after the rebuild shows the old page")
            worker_ready(p)
            wait_kept(b, ["kusabi-" + second], "after the rebuild")
            working(p, "after the rebuild")
            server.stop()
            p.start()
            check(b.eval("!!document.querySelector('meta[name=\"kusabi-build\"]')"),
                  "offline after the rebuild: the old page")
            working(p, "offline after the rebuild")

            # From a file, where no worker can run.
            silent_from_file(b, os.path.join(site, "index.html"), expect, engine)
            silent_from_file(b, page, expect, engine)
    finally:
        server.stop()
        shutil.rmtree(root, ignore_errors=True)
    for s in skipped:
        print("hosted.%s: skipped: %s" % (engine, s))


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--engine", required=True, choices=sorted(browsers.ENGINES))
    a.add_argument("--site", required=True)
    a.add_argument("--page", required=True)
    a.add_argument("--build-site", required=True)
    a.add_argument("--expect", required=True)
    o = a.parse_args()
    if not os.path.isfile(os.path.join(o.site, "sw.js")):
        print("site: %s is missing: build it with `make site` first" % o.site)
        return 1
    browsers.watchdog(170)
    try:
        run(o.engine, o.site, o.page, o.build_site, o.expect)
    except (Failure, browsers.BrowserError) as e:
        print("hosted.%s: FAILED: %s" % (o.engine, e))
        return 1
    print("hosted.%s: passed" % o.engine)
    return 0


if __name__ == "__main__":
    sys.exit(main())
