#!/usr/bin/python3
"""What a screen reader finds in the program's window through AT-SPI, as
one JSON object: the focused object's role and name, the drawing surface's
name and description, the status bar's name (the last announcement), and
every object's name, and every object as [role, name, description, shown].

usage: atspi-read.py APPLICATION-NAME
"""
import json
import sys

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        try:
            yield from walk(node.getChildAtIndex(i), depth + 1)
        except Exception:  # an object gone while walking
            continue


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    app = next((a for a in apps if a is not None and a.name == sys.argv[1]), None)
    out = {"apps": [a.name for a in apps if a is not None], "focused": None, "canvas": [],
           "status": None, "names": [], "objects": []}
    if app is not None:
        for n in walk(app):
            state = n.getState()
            role = n.getRoleName()
            if state.contains(pyatspi.STATE_FOCUSED):
                out["focused"] = [role, n.name]
            if n.name == "作図面":
                out["canvas"].append([role, n.description,
                                      state.contains(pyatspi.STATE_FOCUSABLE)])
            out["names"].append(n.name)
            out["objects"].append([role, n.name, n.description,
                                   state.contains(pyatspi.STATE_SHOWING)])
            if role == "status bar":
                out["status"] = n.name
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
