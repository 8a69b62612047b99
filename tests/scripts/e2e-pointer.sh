#!/usr/bin/env bash
# The pointer tools end to end, on a real X server with real input: drags A,
# writes a memo stroke, stretches a straight line, and checks on screenshots
# where the blue sector, the red stroke and the black line are and are not.
#
# usage: e2e-pointer.sh PATH-TO-kusabi
set -euo pipefail

program=${1:?usage: e2e-pointer.sh PATH-TO-kusabi}
CONVERT=/usr/bin/convert  # full paths: a convert earlier in PATH may be another program
IMPORT=/usr/bin/import

work=$(mktemp -d "${TMPDIR:-/tmp}/e2e-pointer.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e-pointer: FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

# Polls a command for up to $1 seconds.
poll() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}

# ---- A private X server on a free display

display=""
for n in $(seq 91 150); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    # Ready, and ours: the lock names our server, not one that took the
    # display in the meantime.
    if poll 10 xdpyinfo -display ":$n" >/dev/null 2>&1 &&
        [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb" ]; then
        display=":$n"
        break
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
done
[ -n "$display" ] || fail "no X server could be started on :91 to :150"

export DISPLAY=$display
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# ---- The program, its window, a first picture

"$program" >"$work/program.log" 2>&1 &
pids+=("$!")

find_window() {
    window=$(xdotool search --onlyvisible --name '多角形' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
poll 20 find_window || fail "the window '多角形と角' did not appear"

shot=$work/shot.png
snap() { "$IMPORT" -window "$window" "$shot" 2>>"$work/import.log"; }

# Canvas pixel (x, y) sits at window (x + 10, y + 50): the canvas frame
# stands at (8, 48) with a 2-pixel border.
hex_at() { "$CONVERT" "$shot" -format "%[hex:p{$(($1 + 10)),$(($2 + 50))}]" info:; }

has() {  # has X Y RRGGBB: on the last screenshot
    [ "$(hex_at "$1" "$2")" = "$3" ]
}
# Snaps until canvas pixel (x, y) shows the colour, for up to 10 s.
await() {
    local end=$((SECONDS + 10))
    until snap && has "$1" "$2" "$3"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
expect() {  # expect WHAT X Y RRGGBB
    has "$2" "$3" "$4" || fail "$1: canvas ($2, $3) is $(hex_at "$2" "$3"), not $4"
}
expect_not() {
    ! has "$2" "$3" "$4" || fail "$1: canvas ($2, $3) is $4 and must not be"
}

BLUE=0000FF RED=FF0000 BLACK=000000 WHITE=FFFFFF

# Until the window has painted, the picture is black.
await 400 300 "$WHITE" || fail "the canvas never showed white (last $(hex_at 400 300))"
expect "initial sector at A" 594 158 "$BLUE"

xd() { xdotool "$@" >>"$work/xdotool.log" 2>&1 || fail "xdotool $*"; }
canvas_to_window() { echo $(($1 + 10)) $(($2 + 50)); }

# ---- Drag A from (600, 150) by (+60, +40): A ends at (660, 190)

xd mousemove --window "$window" $(canvas_to_window 600 150) mousedown 1
xd mousemove --window "$window" $(canvas_to_window 630 170)
xd mousemove --window "$window" $(canvas_to_window 660 190) mouseup 1
await 646 202 "$BLUE" || fail "no blue sector at the moved A: canvas (646, 202) is $(hex_at 646 202)"
expect "sector at the moved A" 641 207 "$BLUE"
expect_not "the old sector at A, cleared by the drag" 594 158 "$BLUE"
expect_not "above the moved A, outside the figure" 660 175 "$BLUE"

# ---- A memo stroke with the thin red pen, from (100, 100) to (300, 100)

xd mousemove --window "$window" 492 24 click 1  # メモ
xd mousemove --window "$window" $(canvas_to_window 100 100) mousedown 1
xd mousemove --window "$window" $(canvas_to_window 200 100)
xd mousemove --window "$window" $(canvas_to_window 300 100) mouseup 1
await 200 100 "$RED" || fail "no red memo stroke: canvas (200, 100) is $(hex_at 200 100)"
expect "memo stroke" 150 100 "$RED"
expect "memo stroke" 250 101 "$RED"
expect_not "beside the 3-pixel stroke" 200 104 "$RED"
expect_not "beyond the stroke's end" 310 100 "$RED"
# After the release, hovering draws nothing.
xd mousemove --window "$window" $(canvas_to_window 300 200)
xd mousemove --window "$window" $(canvas_to_window 350 250)
sleep 0.3
snap || fail "no screenshot"
expect_not "a hover move after the stroke" 325 225 "$RED"

# ---- One straight line, black, from (100, 300) to (400, 300)

xd mousemove --window "$window" 260 24 click 1  # 直線
xd mousemove --window "$window" $(canvas_to_window 100 300) mousedown 1
xd mousemove --window "$window" $(canvas_to_window 250 300)
xd mousemove --window "$window" $(canvas_to_window 400 300) mouseup 1
await 250 300 "$BLACK" || fail "no black straight line: canvas (250, 300) is $(hex_at 250 300)"
expect "straight line" 120 300 "$BLACK"
expect "straight line" 390 301 "$BLACK"
expect_not "beside the 4-pixel line" 250 305 "$BLACK"
expect_not "beyond the line's end" 410 300 "$BLACK"
expect "memo stroke, kept when the line tool went on" 200 100 "$RED"
expect "sector at the moved A, kept" 646 202 "$BLUE"

echo "e2e-pointer: ok (display $display)"
