#!/usr/bin/env bash
# The pointer tools end to end, on a real X server with real input: drags A,
# writes a memo stroke, stretches a straight line, opens the name prompt in
# the middle of a drag, and checks on screenshots where the blue sector, the
# red stroke and the black line are and are not.
# With SCALE 2 the program runs at two device pixels per logical pixel and
# every position and distance on the screen doubles.
#
# usage: e2e-pointer.sh PATH-TO-kusabi [SCALE]
set -euo pipefail

program=${1:?usage: e2e-pointer.sh PATH-TO-kusabi [SCALE]}
scale=${2:-1}

# shellcheck source=tests/scripts/private-x.sh
source "$(dirname "${BASH_SOURCE[0]}")/private-x.sh"
begin_script e2e-pointer

# ---- A private X server on a free display, large enough for the window

start_private_x "$((1280 * scale))x$((1024 * scale))" || fail "no X server could be started on :91 to :150"

# ---- The program, its window, a first picture

QT_SCALE_FACTOR=$scale "$program" >"$work/program.log" 2>&1 &
pids+=("$!")

await_window 20 || fail "the window '多角形と角' did not appear"

shot=$work/shot.png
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
canvas_to_window() { echo $((($1 + 10) * scale)) $((($2 + 50) * scale)); }

# ---- Drag A from (600, 150) by (+60, +40): A ends at (660, 190)

xd mousemove --window "$window" $(canvas_to_window 600 150) mousedown 1
xd mousemove --window "$window" $(canvas_to_window 630 170)
xd mousemove --window "$window" $(canvas_to_window 660 190) mouseup 1
await 646 202 "$BLUE" || fail "no blue sector at the moved A: canvas (646, 202) is $(hex_at 646 202)"
expect "sector at the moved A" 641 207 "$BLUE"
expect_not "the old sector at A, cleared by the drag" 594 158 "$BLUE"
expect_not "above the moved A, outside the figure" 660 175 "$BLUE"

# ---- A memo stroke with the thin red pen, from (100, 100) to (300, 100)

xd mousemove --window "$window" $((492 * scale)) $((24 * scale)) click 1  # メモ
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

xd mousemove --window "$window" $((260 * scale)) $((24 * scale)) click 1  # 直線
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

# ---- The name prompt opened in the middle of a drag of A ends the drag:
# the prompt's dialog takes the release, and afterwards A does not follow
# the pointer with no button held.

xd mousemove --window "$window" $((260 * scale)) $((24 * scale)) click 1  # 直線 off
xd key --window "$window" shift+Tab shift+Tab  # from 直線 back round to 印刷
xd mousemove --window "$window" $(canvas_to_window 660 190) mousedown 1
xd mousemove --window "$window" $(canvas_to_window 680 210)
await 657 227 "$BLUE" || fail "no blue sector at A dragged to (680, 210): $(hex_at 657 227)"
xd key space  # 印刷, the button held
sleep 0.8
xd mouseup 1
xd key Escape
sleep 0.4
xd mousemove --window "$window" $(canvas_to_window 720 260)
xd mousemove --window "$window" $(canvas_to_window 740 280)
sleep 0.4
snap || fail "no screenshot"
expect "sector at A where the prompt found it" 657 227 "$BLUE"
expect_not "A's sides following the pointer after the prompt" 740 281 "$BLACK"

echo "e2e-pointer: ok (display $DISPLAY, scale $scale)"
