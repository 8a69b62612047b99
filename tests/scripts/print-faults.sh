#!/usr/bin/env bash
# Printer faults with a private CUPS service: a default queue that is
# stopped, one that rejects jobs, and the service stopping in the middle of
# a print. Each must tell the learner (the driver prints the message it was
# shown), send nothing, and leave the window as it was apart from the name
# label and the background picture (the driver compares and exits 3 only
# then).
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
for tool in /usr/sbin/cupsd lpadmin lpstat cupsenable cupsdisable cupsaccept cupsreject; do
  command -v "$tool" >/dev/null || { echo "print-faults: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -x /usr/lib/cups/backend/cups-pdf ] || { echo "print-faults: cups-pdf is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d "$build/print-faults.XXXXXX")
source "$(dirname "$0")/private-cups.sh"

failed=1
cleanup() {
  [ "$failed" -eq 0 ] || show_cupsd_log
  remove_private_cupsd
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() { echo "print-faults: FAIL: $*" >&2; exit 1; }

start_private_cupsd || fail "could not start cupsd on a free loopback port"

lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
lpadmin -d PDF

# Runs the driver; checks it showed a message starting with $1, kept the
# window as it was and sent no job.
expect_message() {
  local message=$1 status=0 out
  shift
  out=$("$@") || status=$?
  printf '%s\n' "$out"
  grep -q '^state unchanged$' <<<"$out" || fail "the window's state changed (exit status $status)"
  grep -q '^window works$' <<<"$out" || fail "the window stopped working"
  [ "$status" -eq 3 ] || fail "exit status $status, expected a message"
  grep -q "^offer $message" <<<"$out" || fail "the message '$message…' was not shown"
  grep -qx 'label7 名前：太郎' <<<"$out" || fail "the name label is not '名前：太郎'"
}
no_jobs() { [ -z "$(lpstat -W all -o 2>/dev/null)" ]; }

echo "== the default queue is stopped"
cupsdisable PDF
expect_message 'プリンターが停止している' "$driver" 太郎
no_jobs || fail "stopped queue: a job was queued"
cupsenable PDF

echo "== the default queue rejects jobs"
cupsreject PDF
expect_message 'プリンターに送ることができず' "$driver" 太郎
no_jobs || fail "rejecting queue: a job was queued"
cupsaccept PDF

echo "== the print service stops in the middle of the print"
expect_message 'プリンターに送ることができず' env KUSABI_STOP_SERVICE_PID="$cupsd_pid" "$driver" 太郎
wait "$cupsd_pid" 2>/dev/null || true
cupsd_pid=""
start_cupsd "$port" || fail "could not start cupsd again"
no_jobs || fail "stopped service: a job reached the queue"

failed=0
echo "print-faults: OK"
