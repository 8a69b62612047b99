#!/usr/bin/env bash
# Printer faults with a private CUPS service: a default queue that is
# stopped, one that rejects jobs, and the service stopping in the middle of
# a print. Each must tell the learner (the driver prints the message it was
# shown) and leave the window as it was apart from the name label and the
# background picture (the driver compares and exits 3 only then). The
# stopped queue keeps the job, which prints once the queue is started again;
# the other two send nothing. Runs one at a time on the machine (see
# lock_print_service in private-cups.sh).
#
# usage: print-faults.sh PRINT_FAULT_DRIVER BUILD_DIR
set -euo pipefail

driver=$1
build=$(cd "$2" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  # cupsd runs the cups-pdf backend as root only when it runs as root itself.
  echo "print-faults: skipped: needs root to run a private cupsd with cups-pdf" >&2
  exit 77
fi
for tool in /usr/sbin/cupsd lpadmin lpstat cupsenable cupsdisable cupsaccept cupsreject pdfinfo flock; do
  command -v "$tool" >/dev/null || { echo "print-faults: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -x /usr/lib/cups/backend/cups-pdf ] || { echo "print-faults: cups-pdf is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d "$build/print-faults.XXXXXX")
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

fail() { echo "print-faults: FAIL: $*" >&2; exit 1; }

start_private_cupsd || fail "could not start cupsd on a free loopback port"

lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
lpadmin -d PDF

# Runs the driver; checks it showed a message of kind $1 (offer: with the
# PDF offer, told: without) starting with $2 and kept the window as it was.
expect_message() {
  local kind=$1 message=$2 status=0 out
  shift 2
  out=$("$@") || status=$?
  printf '%s\n' "$out"
  grep -q '^print ended$' <<<"$out" || fail "the print did not end"
  grep -q '^state unchanged$' <<<"$out" || fail "the window's state changed (exit status $status)"
  grep -q '^window works$' <<<"$out" || fail "the window stopped working"
  [ "$status" -eq 3 ] || fail "exit status $status, expected a message"
  grep -q "^$kind $message" <<<"$out" || fail "the message '$kind $message…' was not shown"
  grep -qx 'label7 名前：太郎' <<<"$out" || fail "the name label is not '名前：太郎'"
}

echo "== the default queue is stopped"
cupsdisable PDF
expect_message told 'プリンターが停止しているため、まだ印刷されていません' "$driver" 太郎
waiting=$(lpstat -o PDF 2>/dev/null | wc -l)
[ "$waiting" -eq 1 ] || fail "stopped queue: $waiting jobs wait in the queue, expected the page's one"
sleep 1
[ -z "$(new_pdf)" ] || fail "stopped queue: a page came out before the queue was started"
cupsenable PDF
await_new_pdf 60 || fail "stopped queue: no page came out once the queue was started"
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 1 ] || fail "stopped queue: $pages pages came out, expected one"
echo "stopped queue: the job waited, and its page came out once the queue was started"
lpstat -W completed -o >"$work/done-before"

# No job other than the stopped queue's one, which has come out.
no_new_jobs() {
  [ -z "$(lpstat -o 2>/dev/null)" ] && [ "$(lpstat -W completed -o 2>/dev/null)" = "$(cat "$work/done-before")" ]
}

echo "== the default queue rejects jobs"
cupsreject PDF
expect_message offer 'プリンターに送ることができず' "$driver" 太郎
no_new_jobs || fail "rejecting queue: a job was queued"
cupsaccept PDF

echo "== the print service stops in the middle of the print"
expect_message offer 'プリンターに送ることができず' env KUSABI_STOP_SERVICE_PID="$cupsd_pid" "$driver" 太郎
wait "$cupsd_pid" 2>/dev/null || true
cupsd_pid=""
start_cupsd "$port" || fail "could not start cupsd again"
no_new_jobs || fail "stopped service: a job reached the queue"

failed=0
echo "print-faults: OK"
