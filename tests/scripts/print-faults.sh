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
build=$(cd "$2" && pwd)  # cupsd takes absolute paths only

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
chmod 755 "$work"  # the filters run as lp and read the spool below it
mkdir -p "$work"/{server,spool/tmp,cache,log,state,home}
mkdir -m 700 "$work/runtime"

cupsd_pid=""
failed=1
stop_cupsd() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
    cupsd_pid=""
  fi
}
cleanup() {
  stop_cupsd
  if [ "$failed" -ne 0 ] && [ -f "$work/log/error_log" ]; then
    echo "---- cupsd error_log" >&2
    tail -n 40 "$work/log/error_log" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() { echo "print-faults: FAIL: $*" >&2; exit 1; }

cat >"$work/cups-files.conf" <<CONF
ServerRoot $work/server
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/state/printcap
CONF

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_cupsd() {
  local port=$1
  cat >"$work/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel info
Browsing Off
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  /usr/sbin/cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
  cupsd_pid=$!
  for _ in $(seq 100); do
    # lpstat -r answers 0 either way; its text tells.
    [ "$(CUPS_SERVER=127.0.0.1:$port lpstat -r 2>/dev/null)" = "scheduler is running" ] && return 0
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.05
  done
  stop_cupsd
  return 1
}

port=""
for _ in $(seq 20); do
  candidate=$((20000 + RANDOM % 40000))
  port_in_use "$candidate" && continue
  if start_cupsd "$candidate"; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "could not start cupsd on a free loopback port"

export CUPS_SERVER=127.0.0.1:$port HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:
unset PRINTER LPDEST CUPS_USER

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
