#!/usr/bin/env bash
# A print service that takes the connection and never answers, end to end:
# the real program on a real X server with its real dialogs and real input.
# After OK in the name prompt the window must paint over the place where the
# prompt was and take a click (方眼) while the print waits, and the message
# must come within 5 s of OK; after it, 終了 ends the program.
#
# usage: e2e-print-no-answer.sh PATH-TO-kusabi PATH-TO-silent_print_service
set -euo pipefail

program=${1:?usage: e2e-print-no-answer.sh PATH-TO-kusabi PATH-TO-silent_print_service}
silent=${2:?usage: e2e-print-no-answer.sh PATH-TO-kusabi PATH-TO-silent_print_service}
CONVERT=/usr/bin/convert  # full paths: a convert earlier in PATH may be another program
IMPORT=/usr/bin/import
COMPARE=/usr/bin/compare

# shellcheck source=tests/scripts/private-x.sh
source "$(dirname "${BASH_SOURCE[0]}")/private-x.sh"
begin_script e2e-print-no-answer

start_private_x || fail "no X server could be started on :91 to :150"

# ---- The print service that never answers, and the program pointed at it

"$silent" 90 >"$work/silent.out" 2>"$work/silent.log" &
pids+=("$!")
poll 10 test -s "$work/silent.out" || fail "the silent print service did not start"
export CUPS_SERVER
CUPS_SERVER=$(head -n 1 "$work/silent.out")
export HOME=$work/home  # no personal printer settings
mkdir -p "$HOME"
unset PRINTER LPDEST

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
await_window 20 || fail "the window '多角形と角' did not appear"

xd() { xdotool "$@" >>"$work/xdotool.log" 2>&1 || fail "xdotool $*"; }
snap() { "$IMPORT" -window "$window" "$1" 2>>"$work/import.log"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Window pixel (x, y) of the last screenshot, as RRGGBB.
hex_at() { "$CONVERT" "$work/shot.png" -format "%[hex:p{$1,$2}]" info:; }
painted() { snap "$work/shot.png" && [ "$(hex_at 410 350)" = FFFFFF ]; }
poll 10 painted || fail "the canvas never showed white"
snap "$work/before.png"
eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/main_/')"

# ---- 印刷, a name, OK

xd mousemove --window "$window" 872 600 click 1
prompt_shown() {
  dialog=$(xdotool search --onlyvisible --name '^印刷$' 2>/dev/null | head -n 1)
  [ -n "$dialog" ]
}
poll 10 prompt_shown || fail "the name prompt did not appear"
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/prompt_/')"
# The prompt's place in the window, clipped to it.
px=$((prompt_X - main_X)) py=$((prompt_Y - main_Y))
pw=$prompt_WIDTH ph=$prompt_HEIGHT
[ "$px" -ge 0 ] || { pw=$((pw + px)); px=0; }
[ "$py" -ge 0 ] || { ph=$((ph + py)); py=0; }
[ $((px + pw)) -le 917 ] || pw=$((917 - px))
[ $((py + ph)) -le 687 ] || ph=$((687 - py))
[ "$pw" -gt 20 ] && [ "$ph" -gt 20 ] || fail "the prompt is not over the window (${pw}x${ph}+${px}+${py})"
xd windowfocus --sync "$dialog"
xd type --delay 30 "Taro"
sleep 0.3
snap "$work/with-prompt.png"
xd key Return
ok_ms=$(now_ms)

# ---- While the print waits: the prompt's place repainted, a click taken

region="${pw}x${ph}+${px}+${py}"
"$CONVERT" "$work/before.png" -crop "$region" +repage "$work/before-region.png"
"$CONVERT" "$work/with-prompt.png" -crop "$region" +repage "$work/prompt-region.png"
differing() {  # pixels of the region in $1 that differ from before the print
  "$CONVERT" "$1" -crop "$region" +repage "$work/now-region.png"
  "$COMPARE" -metric AE -fuzz 10% "$work/before-region.png" "$work/now-region.png" null: 2>&1 || true
}
prompt_pixels=$(differing "$work/with-prompt.png")
[ "${prompt_pixels%.*}" -gt 1000 ] || fail "the prompt did not show in the screenshot ($prompt_pixels pixels differ)"
repainted() { snap "$work/shot.png" && [ "$(differing "$work/shot.png" | cut -d. -f1)" -lt 200 ]; }
poll 1 repainted || fail "1 s after OK the prompt's place still shows the prompt ($(differing "$work/shot.png") of $((pw * ph)) pixels differ)"
repainted_ms=$(($(now_ms) - ok_ms))

xd mousemove --window "$window" 872 80 click 1  # 方眼
clicked_ms=$(now_ms)
# A grid line, x = 200 on the canvas.
grid_shown() { snap "$work/shot.png" && [ "$(hex_at 210 360)" = C0C0C0 ]; }
poll 1 grid_shown || fail "1 s after a click on 方眼 the grid did not show (canvas (200, 310) is $(hex_at 210 360))"
grid_ms=$(($(now_ms) - clicked_ms))

# ---- The message, within 5 s of OK

message_shown() { xdotool search --onlyvisible --name '^印刷$' >/dev/null 2>&1; }
poll 10 message_shown || fail "no message within 10 s of OK"
message_ms=$(($(now_ms) - ok_ms))
[ "$message_ms" -lt 5000 ] || fail "the message came ${message_ms} ms after OK"
echo "from OK: prompt's place repainted within ${repainted_ms} ms, message after ${message_ms} ms;" \
     "a click on 方眼 while waiting showed the grid within ${grid_ms} ms"

# ---- No PDF; then 終了 ends the program

xd key Escape
gone() { ! message_shown; }
poll 5 gone || fail "the message did not close on Escape"
xd mousemove --window "$window" 864 656 click 1  # 終了
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
poll 5 ended || fail "終了 did not end the program within 5 s"
wait "$program_pid" || fail "the program ended with status $?"

echo "e2e-print-no-answer: ok (display $DISPLAY)"
