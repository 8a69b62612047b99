#!/usr/bin/python3
"""Every control of the page from the browser's accessibility tree: each
named by its caption with its kind's role, hidden ones absent, and Tab (and
Shift+Tab) visiting the enabled, shown ones in the core's reading order, in
each mode that changes which are reachable. The reading order is written
out here, as the desktop's test has it, so that a change to the core's own
list fails here too; the captions and which controls are on come from the
native core (web_expect).

    accessibility.py --engine chromium|firefox|webkit --page P --expect web_expect
"""

import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
from page import Failure, Page, page_url  # noqa: E402

ROLES = {"button": "button", "check": "checkbox", "option": "radio"}
MODES = [("start-up", []), ("memo pen on", ["Command3"]), ("line tool on", ["Command5"]),
         ("angle panel shown", ["Check2"])]

# Every control Tab can reach, in reading order: the top row left to right,
# each pair of rows of small buttons upper row first, then the right-hand
# column top to bottom (tests/desktop/app/accessibility_test.cpp).
READING_ORDER = [
    "Command5", "Option2_0", "Option2_1", "Option2_2", "Option2_3",
    "Check1_0", "Check1_1", "Check1_2", "Check1_3", "Check1_4",
    "Command3", "Option1_4", "Option1_5", "Option1_6", "Option1_7",
    "Option1_0", "Option1_1", "Option1_2", "Option1_3", "Command1",
    "Command4", "gamenFrame", "Check2", "Option3_0", "Option3_1", "Option3_2",
    "Option3_3", "Check3", "Command6", "Command2"]

# The control the focused element belongs to.
FOCUSED = ("(() => { const ids = new Set(%s); let e = document.activeElement;"
           " while (e && !ids.has(e.id)) e = e.parentElement; return e ? e.id : null; })()")


def tab_walk(p, expected, backwards=False):
    """From the first (or last) control, Tab (or Shift+Tab) through all."""
    ids = json.dumps(p.ids + ["gamenFrame"])
    p.b.eval("(() => { const e = document.getElementById(%s);"
             " (e.matches('button, [tabindex]') ? e : e.querySelector('input')).focus(); return 1; })()"
             % json.dumps(expected[-1] if backwards else expected[0]))
    seen = [p.b.eval(FOCUSED % ids)]
    for _ in range(len(expected) - 1):
        if backwards:
            keys = [{"type": "keyDown", "value": "\ue008"}, {"type": "keyDown", "value": "\ue004"},
                    {"type": "keyUp", "value": "\ue004"}, {"type": "keyUp", "value": "\ue008"}]
        else:
            keys = [{"type": "keyDown", "value": "\ue004"}, {"type": "keyUp", "value": "\ue004"}]
        p.b.actions([{"type": "key", "id": "keyboard", "actions": keys}])
        seen.append(p.b.eval(FOCUSED % ids))
    want = list(reversed(expected)) if backwards else expected
    if seen != want:
        # Radio buttons of one name are one Tab stop in a browser: say so
        # when the missing controls are such.
        groups = p.b.eval("(() => { const n = {}; for (const id of %s) {"
                          " const i = document.querySelector('#' + id + ' input[type=radio]');"
                          " if (i) n[id] = i.name; } return n; })()" % json.dumps(want))
        missed = [c for c in want if c not in seen]
        names = sorted({groups[c] for c in missed if groups.get(c)})
        hint = ("\n    missed %s: radio buttons sharing name=%s, which a browser makes one Tab "
                "stop" % (" ".join(missed), "/".join(names))) if names else ""
        raise Failure("%s visits\n      %s\n    the reading order is\n      %s%s"
                      % ("Shift+Tab" if backwards else "Tab", " ".join(map(str, seen)),
                         " ".join(want), hint))


def names(p, want):
    """Each interactive control's role and name; hidden ones are absent."""
    problems = []
    b = p.b
    for row in p.layout:
        cid, kind = row["id"], row["kind"]
        if kind == "label":
            continue
        n = want["controls"][cid]
        role = ROLES[kind]
        if b.name == "firefox":
            found = b.locate(role, n["caption"])
            if n["visible"] and cid not in found:
                problems.append("%s: no %s named %r in the tree (found %s)"
                                % (cid, role, n["caption"], found))
            if not n["visible"] and cid in found:
                problems.append("%s: hidden, yet in the tree" % cid)
            continue
        if b.name == "webkit":
            got = webkit_accessible(b, cid, kind)
        else:
            got = b.accessible(cid if kind == "button" else cid + " input")
        if not n["visible"]:
            if b.name == "chromium" and got is not None:
                problems.append("%s: hidden, yet in the tree as %s" % (cid, got))
            continue
        if got != (role, n["caption"]):
            problems.append("%s: %s, want (%r, %r)" % (cid, got, role, n["caption"]))
        # The three rows of 赤 and their like are told apart by their
        # descriptions; only Chromium's tree is read for them.
        if b.name == "chromium" and row["description"]:
            d = b.description(cid if kind == "button" else cid + " input")
            if d != row["description"]:
                problems.append("%s: described as %r, want %r" % (cid, d, row["description"]))
    return problems


# The canvas is named as on the desktop (tests/desktop/app/accessibility_test.cpp).
CANVAS_NAME = "作図面"


def canvas_named(p):
    b = p.b
    if b.name == "firefox":
        found = b.locate("application", CANVAS_NAME)
        return [] if "gamenFrame" in found else ["no application named %r in the tree (found %s)"
                                                 % (CANVAS_NAME, found)]
    if b.name == "webkit":
        from selenium.webdriver.common.by import By
        e = b.d.find_element(By.ID, "gamenFrame")
        got = (e.aria_role, e.accessible_name)
        want = ("application", CANVAS_NAME)
    else:
        got, want = b.accessible("gamenFrame"), ("application", CANVAS_NAME)
    return [] if got == want else ["the canvas: %s, want %s" % (got, want)]


def webkit_accessible(b, cid, kind):
    from selenium.webdriver.common.by import By
    e = b.d.find_element(By.ID, cid)
    if kind != "button":
        e = e.find_element(By.CSS_SELECTOR, "input")
    return e.aria_role, e.accessible_name


def label_texts(p, want):
    """The labels' captions (the values as they are now) as text in the tree."""
    if p.b.name != "chromium":
        print("  (%s: text leaves are not read from its tree; labels skipped)" % p.b.name)
        return []
    texts = [n.get("name", {}).get("value", "") for n in p.b.ax_tree()
             if n["role"]["value"] == "StaticText" and not n.get("ignored")]
    problems = []
    for row in p.layout:
        n = want["controls"][row["id"]]
        if row["kind"] == "label" and n["visible"] and n["caption"] not in texts \
                and n["caption"].strip() not in texts:
            problems.append("%s: its text %r is not in the tree" % (row["id"], n["caption"]))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True, choices=sorted(browsers.ENGINES))
    ap.add_argument("--page", required=True)
    ap.add_argument("--expect", required=True)
    args = ap.parse_args()
    url = page_url(args.page)
    failures, started = 0, time.monotonic()
    browsers.watchdog(160)  # ctest's own limit is 170 s
    with browsers.ENGINES[args.engine](timeout=150) as b:
        for mode, clicks in MODES:
            p = Page(b, url, args.expect)
            try:
                p.start()
                for c in clicks:
                    p.click(c)
                want = p.agree(mode)
                if mode == "angle panel shown":
                    # Values as they are now, not as laid out.
                    p.drag([(600, 150), (650, 230)])
                    want = p.agree(mode + ", A dragged")
                controls = {s["id"] for s in p.layout if s["kind"] != "label"}
                if controls | {"gamenFrame"} != set(READING_ORDER):
                    raise Failure("the window's controls %s are not those of the reading order"
                                  % sorted(controls ^ set(READING_ORDER)))
                order = [c for c in READING_ORDER if c == "gamenFrame" or
                         (want["controls"][c]["visible"] and want["controls"][c]["enabled"])]
                problems = names(p, want) + label_texts(p, want) + canvas_named(p)
                if problems:
                    raise Failure("names and roles:\n    " + "\n    ".join(problems))
                tab_walk(p, order)
                tab_walk(p, order, backwards=True)
                p.expect_no_errors()
                print("ok   %s: %s: %d controls named, Tab and Shift+Tab in order"
                      % (args.engine, mode, len(order)))
            except (Failure, browsers.BrowserError) as e:
                print("FAIL %s: %s: %s" % (args.engine, mode, e))
                failures += 1
                if isinstance(e, browsers.BrowserError) and "ran out of time" in str(e):
                    break
    print("%s: %d failed, %.1f s" % (args.engine, failures, time.monotonic() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
