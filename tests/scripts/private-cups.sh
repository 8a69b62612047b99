# Sourced by the scripts that print through a private CUPS service. The
# caller has set $work (its own temporary folder, absolute), takes
# lock_print_service first and calls remove_private_cupsd and
# remove_new_pdfs from its exit trap.
#
# The service's folders live apart from $work, in a folder of their own
# under a temporary folder that the service's own user can pass through:
# cupsd runs its filters as that user, and a checkout or build folder may
# sit below a private folder (a home folder, say) that it cannot enter.

cupsd_pid=""
cups_root=""
cups_user=""
lock_fd=""
pdf_dir=""
pdf_dir_existed=0

# cups-pdf writes every page into its job owner's home, ~/PDF (its own
# configuration, not ours), one folder for every checkout and CI run on the
# machine: two runs at once would take or remove each other's pages. So a
# run holds this lock while it uses a print service, and the next one
# waits. The lock goes with the script's process; cupsd does not inherit it.
print_service_lock=/tmp/kusabi-print-service.lock

lock_print_service() {
  exec {lock_fd}>>"$print_service_lock"
  if ! flock -n "$lock_fd"; then
    echo "print service: waiting for another run's print test to end ($print_service_lock)" >&2
    flock -w 900 "$lock_fd" || { echo "print service: still locked after 15 minutes" >&2; return 1; }
  fi
}

# Notes which pages cups-pdf has already written, so that a run takes and
# removes only its own; call after lock_print_service.
watch_pdf_dir() {
  pdf_dir="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
  pdf_dir_existed=0
  [ -d "$pdf_dir" ] && pdf_dir_existed=1
  touch "$work/started"
}

# The first page cups-pdf has written since watch_pdf_dir, once the queue
# is empty; nothing yet otherwise.
new_pdf() {
  [ -z "$(lpstat -o 2>/dev/null)" ] && [ -d "$pdf_dir" ] || return 0
  find "$pdf_dir" -maxdepth 1 -type f -name '*.pdf' -newer "$work/started" -size +0 | head -n 1
}

# Waits up to $1 seconds for new_pdf; sets $pdf.
await_new_pdf() {
  pdf=""
  for _ in $(seq "$(($1 * 10))"); do
    pdf=$(new_pdf)
    [ -n "$pdf" ] && return 0
    sleep 0.1
  done
  return 1
}

# The pages of this run, and the folder if this run made it.
remove_new_pdfs() {
  if [ -n "$pdf_dir" ] && [ -d "$pdf_dir" ]; then
    find "$pdf_dir" -maxdepth 1 -type f -name '*.pdf' -newer "$work/started" -delete
    [ "$pdf_dir_existed" -eq 1 ] || rmdir "$pdf_dir" 2>/dev/null || true
  fi
}

stop_cupsd() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
    cupsd_pid=""
  fi
}

remove_private_cupsd() {
  stop_cupsd
  [ -z "$cups_root" ] || rm -rf "$cups_root"
  cups_root=""
}

# The tail of the service's log, for a failed run.
show_cupsd_log() {
  if [ -n "$cups_root" ] && [ -f "$cups_root/log/error_log" ]; then
    echo "---- cupsd error_log" >&2
    tail -n 40 "$cups_root/log/error_log" >&2
  fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The user the service runs its filters and backends as (cups-files.conf's
# User, lp on Debian).
service_user() {
  local u
  u=$(sed -n 's/^[[:space:]]*User[[:space:]]\+\([^[:space:]]\+\).*/\1/p' /etc/cups/cups-files.conf 2>/dev/null | tail -n 1)
  echo "${u:-lp}"
}

# True when $1 can pass through folder $2 (every folder on the way).
can_enter() { runuser -u "$1" -- test -x "$2" 2>/dev/null; }

# The first folder on the way to $2 that user $1 cannot pass through.
first_closed_folder() {
  local user=$1 path=$2 part="" step
  local IFS=/
  for step in $path; do
    [ -n "$step" ] || continue
    part="$part/$step"
    can_enter "$user" "$part" || { echo "$part"; return; }
  done
  echo "$path"
}

# Makes $cups_root: the first of $TMPDIR, /tmp and /var/tmp that the service's
# user can pass through, opened to it only as far as cupsd needs (enter and
# read, no writing: cupsd itself sets up the spool below it).
make_cups_root() {
  local base
  cups_user=$(service_user)
  for base in "${TMPDIR:-}" /tmp /var/tmp; do
    [ -n "$base" ] && [ -d "$base" ] && can_enter "$cups_user" "$base" || continue
    cups_root=$(mktemp -d "$base/kusabi-cups.XXXXXX") || continue
    chmod 755 "$cups_root"
    return 0
  done
  echo "print service: no temporary folder that the user '$cups_user' can pass through" \
       "(tried ${TMPDIR:+$TMPDIR, }/tmp and /var/tmp)" >&2
  return 1
}

# Makes the service's folders and checks, before the service starts, that
# its user can reach every one; names the first folder it cannot pass through.
prepare_cups_folders() {
  local d
  mkdir -p -m 755 "$cups_root"/{server,spool,spool/tmp,cache,state}
  mkdir -p -m 700 "$cups_root/log"
  for d in "$cups_root" "$cups_root/server" "$cups_root/spool" "$cups_root/spool/tmp" \
           "$cups_root/cache" "$cups_root/state"; do
    if ! can_enter "$cups_user" "$d"; then
      echo "print service: the user '$cups_user' cannot pass through $(first_closed_folder "$cups_user" "$d")" \
           "on the way to $d" >&2
      return 1
    fi
  done
}

# Starts cupsd on loopback port $1 with the folders prepare_cups_folders
# made; returns 1 if it does not come up.
start_cupsd() {
  local port=$1
  cat >"$cups_root/cups-files.conf" <<CONF
ServerRoot $cups_root/server
RequestRoot $cups_root/spool
TempDir $cups_root/spool/tmp
CacheDir $cups_root/cache
StateDir $cups_root/state
ErrorLog $cups_root/log/error_log
AccessLog $cups_root/log/access_log
PageLog $cups_root/log/page_log
Printcap $cups_root/state/printcap
CONF
  cat >"$cups_root/cupsd.conf" <<CONF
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
  if [ -n "$lock_fd" ]; then
    /usr/sbin/cupsd -f -c "$cups_root/cupsd.conf" -s "$cups_root/cups-files.conf" {lock_fd}>&- &
  else
    /usr/sbin/cupsd -f -c "$cups_root/cupsd.conf" -s "$cups_root/cups-files.conf" &
  fi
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
  make_cups_root || return 1
  prepare_cups_folders || return 1
  for _ in $(seq 20); do
    candidate=$((20000 + RANDOM % 40000))
    port_in_use "$candidate" && continue
    if start_cupsd "$candidate"; then
      port=$candidate
      break
    fi
  done
  [ -n "$port" ] || return 1
  mkdir -p -m 700 "$work/runtime" "$work/home"
  export CUPS_SERVER=127.0.0.1:$port HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
  export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:
  unset PRINTER LPDEST CUPS_USER
}
