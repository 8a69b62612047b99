# Sourced by the scripts that print through a private CUPS service. The
# caller has set $work (a private temporary folder, absolute: cupsd takes
# absolute paths only) and calls stop_cupsd from its exit trap.

cupsd_pid=""

stop_cupsd() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
    cupsd_pid=""
  fi
}

# The tail of the service's log, for a failed run.
show_cupsd_log() {
  if [ -f "$work/log/error_log" ]; then
    echo "---- cupsd error_log" >&2
    tail -n 40 "$work/log/error_log" >&2
  fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Starts cupsd on loopback port $1 with folders of its own under $work;
# returns 1 if it does not come up.
start_cupsd() {
  local port=$1
  chmod 755 "$work"  # the filters run as lp and read the spool below it
  mkdir -p "$work"/{server,spool/tmp,cache,log,state,home}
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

# Starts cupsd on a free loopback port and points every client of this
# script at it only, with a home of its own so that no personal lpoptions
# or client.conf choose another printer. Sets $port; returns 1 on failure.
start_private_cupsd() {
  local candidate
  port=""
  for _ in $(seq 20); do
    candidate=$((20000 + RANDOM % 40000))
    port_in_use "$candidate" && continue
    if start_cupsd "$candidate"; then
      port=$candidate
      break
    fi
  done
  [ -n "$port" ] || return 1
  mkdir -p -m 700 "$work/runtime"
  export CUPS_SERVER=127.0.0.1:$port HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
  export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:
  unset PRINTER LPDEST CUPS_USER
}
