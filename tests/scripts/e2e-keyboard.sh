#!/usr/bin/env bash
# The whole lesson with the keyboard alone, on a real X server with real key
# events, and what a screen reader hears of it through AT-SPI: Tab to the
# drawing surface, choose and move A and D with the keys, show the values
# and hear them announced, choose an example, print with a name (the PDF
# offer declined), 初期画面. Checks the screen (the sector follows the
# vertex, the focus mark shows) and the accessibility tree at each step.
#
# usage: e2e-keyboard.sh PATH-TO-kusabi PATH-TO-web_expect
set -euo pipefail

program=${1:?usage: e2e-keyboard.sh PATH-TO-kusabi PATH-TO-web_expect}
records=${2:?usage: e2e-keyboard.sh PATH-TO-kusabi PATH-TO-web_expect}
here=$(dirname "${BASH_SOURCE[0]}")

# shellcheck source=tests/scripts/private-x.sh
source "$here/private-x.sh"
begin_script e2e-keyboard

start_private_x 1280x1024 || fail "no X server could be started on :91 to :150"

# A session bus of our own, and its accessibility bus woken once.
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >"$work/a11y-bus.log" 2>&1 || fail "no accessibility bus"
# The accessibility bus's own daemons, which the session bus started.
for p in $(pgrep -f "at-spi-bus-launcher|at-spi2-registryd" -s 0 2>/dev/null || true); do pids+=("$p"); done

name=$(basename "$program")
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
pids+=("$!")
await_window 20 || fail "the window '多角形と角' did not appear"

shot=$work/shot.png
BLUE=0000FF WHITE=FFFFFF BLACK=000000
await 400 300 "$WHITE" || fail "the canvas never showed white"

xd() { xdotool "$@" >>"$work/xdotool.log" 2>&1 || fail "xdotool $*"; }
key() { xd key --delay 30 "$@"; sleep 0.15; }
read_tree() { /usr/bin/python3 "$here/atspi-read.py" "$name" 2>>"$work/atspi.log"; }
field() { /usr/bin/python3 -c "import json,sys; d=json.load(sys.stdin); print($1)"; }

# Every control with its role, name and description, as the core has them.
problems=$(read_tree | /usr/bin/python3 "$here/atspi-controls.py" "$records") ||
    fail "the controls as AT-SPI shows them: $problems"

# Tab (or Shift+Tab), and only that, until the named object has the focus.
tab_to() {
    local _
    for _ in $(seq 40); do
        [ "$(read_tree | field 'd["focused"][1] if d["focused"] else ""')" = "$1" ] && return 0
        key "${2:-Tab}"
    done
    fail "${2:-Tab} never reached $1: $(read_tree)"
}

xd windowfocus --sync "$window"
tab_to 作図面
tree=$(read_tree)
described=$(field 'd["canvas"][-1][1]' <<<"$tree")
[[ $described == *矢印キー* && $described != *度* ]] ||
    fail "the description with the panel hidden: $described"

# The focus mark around A at (600, 150): its dark ring 10 and 11 pixels out.
await 589 150 "$BLACK" || fail "no focus mark at A: canvas (589, 150) is $(hex_at 589 150)"

# A by three pixels right and twenty down; D chosen and ten left.
key Right Right Right shift+Down shift+Down
await 603 170 "$BLACK" || true
key d shift+Left
sleep 0.3
snap
has 597 178 "$BLUE" || fail "no sector at A moved to (603, 170): $(hex_at 597 178)"

# The panel, with Space on angle (the next stop), and its values heard.
key Tab space
tree=$(read_tree)
status=$(field 'd["status"]' <<<"$tree")
[[ $status == ∠A*度、∠B*度、∠C*度、∠D*度 ]] || fail "the panel's tick announced: $status ($tree)"
key shift+Tab
tree=$(read_tree)
described=$(field 'd["canvas"][-1][1]' <<<"$tree")
[[ $described == "$status"* ]] || fail "the description lacks the values: $described"
key shift+Up shift+Up
tree=$(read_tree)
moved=$(field 'd["status"]' <<<"$tree")
[[ $moved == ∠A*度 && $moved != "$status" ]] || fail "the move's end announced: $moved (before: $status)"

# An example with Space: Tab to angle, then to the second example.
key Tab Tab Tab space
sleep 0.3
snap
# Example 2 puts A at (564, 117).
has 560 126 "$BLUE" || fail "no sector at example 2's A: $(hex_at 560 126)"

# 印刷 with Enter, a name typed, Enter; the print goes to no printer here,
# and the PDF offer is declined with Escape.
tab_to 印刷
key Return
sleep 0.8
xd type --delay 40 sakura
key Return
sleep 1.5
key Escape
sleep 0.5
key Escape
sleep 0.5

read_tree | field '"名前：sakura" in d["names"]' | grep -q True ||
    fail "the name label does not read 名前：sakura: $(read_tree)"

# 初期画面 with Enter: Shift+Tab from 印刷 round to it.
xd windowfocus --sync "$window"
tab_to 初期画面 shift+Tab
key Return
tree=$(read_tree)
status=$(field 'd["status"]' <<<"$tree")
[ "$status" = "初期画面。∠A 41度、∠B 35度、∠C 56度、∠D 132度" ] || fail "初期画面 announced: $status"
snap
has 594 158 "$BLUE" || fail "no sector at A back at (600, 150): $(hex_at 594 158)"

echo "e2e-keyboard: ok (display $DISPLAY)"
