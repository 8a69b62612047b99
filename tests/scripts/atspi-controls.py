#!/usr/bin/python3
"""Every control of the window as a screen reader finds it through AT-SPI,
against the native core's records at start-up: each shown control is there
with its kind's role, its caption as its name and, where the core gives it
one, its description (the three 赤 buttons are told apart by it); the hidden
angle panel's controls are not shown; the drawing surface is there with its
name and a description.

usage: atspi-read.py APP | atspi-controls.py WEB-EXPECT
prints nothing and exits 0 when all is there, else one line a problem.
"""
import json
import subprocess
import sys
from collections import Counter

ROLES = {"button": "push button", "check": "check box", "option": "radio button",
         "label": "label"}


def main():
    tree = json.load(sys.stdin)
    helper = sys.argv[1]
    layout = json.loads(subprocess.run([helper], input="layout\n", capture_output=True,
                                       text=True, check=True).stdout)
    shown = json.loads(subprocess.run([helper], input="show\n", capture_output=True, text=True,
                                      check=True).stdout.splitlines()[-1])["controls"]
    objects = Counter((role, name, description) for role, name, description, showing
                      in tree["objects"] if showing)
    problems = []
    want = Counter()
    for row in layout:
        record = shown[row["id"]]
        key = (ROLES[row["kind"]], record["caption"], row.get("description", ""))
        if record["visible"]:
            want[key] += 1
        elif objects[key]:
            problems.append("%s (%s %r) is hidden but shown to AT-SPI" % ((row["id"],) + key[:2]))
    for key, n in want.items():
        if objects[key] < n:
            near = sorted({o for o in objects if o[1] == key[1]})
            problems.append("%d of %s %r with description %r, AT-SPI shows %d; with that name: %s"
                            % (n, key[0], key[1], key[2], objects[key], near))
    canvas = [o for o in tree["objects"] if o[1] == "作図面" and o[3]]
    if not canvas or not canvas[0][2]:
        problems.append("the drawing surface 作図面 is not there with a description: %s" % canvas)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
