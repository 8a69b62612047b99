#!/usr/bin/env bash
# Prints the window through a private CUPS service with a cups-pdf queue and
# checks the page that arrives; also the two "no printer" states a running
# service can be in (no queue, a queue but no default), each of which must
# show its message instead of printing. Runs one at a time on the machine
# (see lock_print_service in private-cups.sh).
#
# usage: print-cups.sh PRINT_DRIVER BUILD_DIR
set -euo pipefail

driver=$1
build=$(cd "$2" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  # cupsd runs the cups-pdf backend as root only when it runs as root itself.
  echo "print-cups: skipped: needs root to run a private cupsd with cups-pdf" >&2
  exit 77
fi
for tool in /usr/sbin/cupsd lpadmin lpstat pdfinfo pdftoppm /usr/bin/convert flock; do
  command -v "$tool" >/dev/null || { echo "print-cups: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -x /usr/lib/cups/backend/cups-pdf ] || { echo "print-cups: cups-pdf is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d "$build/print-cups.XXXXXX")
source "$(dirname "$0")/private-cups.sh"

lock_print_service || exit 1
watch_pdf_dir

failed=1
cleanup() {
  [ "$failed" -eq 0 ] || show_cupsd_log
  remove_private_cupsd
  remove_new_pdfs
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() { echo "print-cups: FAIL: $*" >&2; exit 1; }

start_private_cupsd || fail "could not start cupsd on a free loopback port"

# Runs the driver; sets $out and $status.
run_driver() {
  status=0
  out=$("$@") || status=$?
  printf '%s\n' "$out"
}

no_jobs_sent() {
  [ -z "$(lpstat -W all -o 2>/dev/null)" ]
}

echo "== a running service without queues"
run_driver "$driver" "太郎"
[ "$status" -eq 3 ] || fail "no queue: exit status $status, expected the message"
grep -q '^offer プリンターが見つからない' <<<"$out" || fail "no queue: no-printer message not shown"
no_jobs_sent || fail "no queue: a job was sent"

lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null

echo "== a queue, but no default"
run_driver "$driver" "太郎"
[ "$status" -eq 3 ] || fail "no default: exit status $status, expected the message"
grep -q '^offer 通常使うプリンターが設定されていない' <<<"$out" || fail "no default: no-default message not shown"
no_jobs_sent || fail "no default: a job was sent"

lpadmin -d PDF

echo "== the default printer"
name="山田 太郎"
run_driver "$driver" "$name"
[ "$status" -eq 0 ] || fail "print: exit status $status"
grep -qx "label7 名前：$name" <<<"$out" || fail "print: the name label is not '名前：$name'"
click=$(sed -n 's/^click_ms //p' <<<"$out")
elapsed=$(sed -n 's/^elapsed_ms //p' <<<"$out")
echo "from OK to the window's next event: ${click} ms; from OK to the job handed over: ${elapsed} ms"
[ "$click" -lt 500 ] || fail "print: the window was busy for ${click} ms after OK"
[ "$elapsed" -lt 1000 ] || fail "print: took ${elapsed} ms from OK to the print service"

await_new_pdf 60 || fail "print: no PDF arrived in $pdf_dir"
[ "$(lpstat -W completed -o | wc -l)" -eq 1 ] || fail "print: expected exactly one job"
cp "$pdf" "$work/page.pdf"

pages=$(pdfinfo "$work/page.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 1 ] || fail "print: $pages pages, expected one"

# The queue's PDF is a portrait sheet with the landscape content turned a
# quarter counter-clockwise onto it, as a printer is fed: turned back a quarter
# clockwise, the sheet must show the window upright, wider than tall.
pdftoppm -r 72 -singlefile "$work/page.pdf" "$work/sheet"
read -r sw sh < <(/usr/bin/convert "$work/sheet.ppm" -format '%w %h\n' info:)
[ "$sh" -gt "$sw" ] || fail "print: expected a portrait sheet from the queue, got ${sw}x${sh}"
img="$work/page.ppm"
/usr/bin/convert "$work/sheet.ppm" -rotate 90 "$img"
read -r pw ph < <(/usr/bin/convert "$img" -format '%w %h\n' info:)
read -r cw ch cx cy < <(/usr/bin/convert "$img" -fuzz 2% -trim -format '%w %h %X %Y\n' info: | tr -d '+')
echo "page turned ${pw}x${ph}, content ${cw}x${ch} at ${cx},${cy}"
[ "$cw" -gt "$ch" ] || fail "print: content is not landscape (${cw}x${ch})"
# The whole window at its own aspect ratio, as large as the page allows,
# centred.
awk -v w="$cw" -v h="$ch" 'BEGIN { r = w / h; exit !(r > 1.30 && r < 1.37) }' ||
  fail "print: content ${cw}x${ch} is not the window's 917:687"
awk -v pw="$pw" -v ph="$ph" -v w="$cw" -v h="$ch" -v x="$cx" -v y="$cy" 'BEGIN {
  dx = (pw - w - x) - x; dy = (ph - h - y) - y
  exit !(dx * dx <= 9 && dy * dy <= 9 && (w > 0.9 * pw || h > 0.9 * ph)) }' ||
  fail "print: content ${cw}x${ch} at ${cx},${cy} is not centred on the ${pw}x${ph} page or not fitted to it"

# Window pixel (x, y) to page pixel.
at() { awk -v x="$1" -v y="$2" -v cx="$cx" -v cy="$cy" -v s="$(awk -v w="$cw" 'BEGIN { print w / 917 }')" \
  'BEGIN { printf "%d %d\n", cx + x * s, cy + y * s }'; }
# The darkest grey (0 black, 1 white) of a box given in window pixels.
darkest() {
  local x y x2 y2
  read -r x y < <(at "$1" "$2")
  read -r x2 y2 < <(at "$(($1 + $3))" "$(($2 + $4))")
  /usr/bin/convert "$img" -crop "$((x2 - x))x$((y2 - y))+$x+$y" +repage -colorspace Gray \
    -format '%[fx:minima]\n' info:
}
below() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v < t) }'; }

# The name label "名前：…" stands at (18, 58) in the window, 16 pixels high;
# beside it, the top of the canvas is white.
label=$(darkest 18 58 40 16)
beside=$(darkest 318 58 40 16)
echo "darkest grey in the name label ${label}, on the blank canvas beside it ${beside}"
below "$label" 0.35 || fail "print: the name label is not dark where its text is"
below "$beside" 0.9 && fail "print: the canvas beside the name label is not blank"
# Upright: the title label's dark green is in the top-left corner.
read -r gx gy < <(at 12 12)
read -r r g b < <(/usr/bin/convert "$img" -crop "1x1+$gx+$gy" -format '%[fx:r] %[fx:g] %[fx:b]\n' info:)
awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r < 0.25 && b < 0.25 && g > 0.35) }' ||
  fail "print: the top-left corner is not the title's green ($r $g $b): the page is turned"

failed=0
echo "print-cups: OK"
