# Sourced by the scripts that run the program on a private X server.

# Starts the script's session: a private temporary folder $work, the array
# `pids` of processes that the exit trap ends, and fail(), which prints the
# logs left in $work. $1 names the script in its messages.
begin_script() {
    script_name=$1
    work=$(mktemp -d "${TMPDIR:-/tmp}/$script_name.XXXXXX")
    pids=()
    trap end_script EXIT
}

end_script() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

fail() {
    echo "$script_name: FAIL: $*" >&2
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

# Starts Xvfb with a screen of $1 (default 1280x1024) on the first free
# display from :91 to :150 and exports the environment of a clean session
# on it. Returns 1 if no display could be had.
start_private_x() {
    local size=${1:-1280x1024} n xvfb
    for n in $(seq 91 150); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb=$!
        pids+=("$xvfb")
        # Ready, and ours: the lock names our server, not one that took the
        # display in the meantime.
        if poll 10 xdpyinfo -display ":$n" >/dev/null 2>&1 &&
            [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb" ]; then
            export DISPLAY=":$n"
            export DBUS_SESSION_BUS_ADDRESS=disabled:
            export XDG_RUNTIME_DIR=$work/runtime
            mkdir -p -m 700 "$XDG_RUNTIME_DIR"
            unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
            return 0
        fi
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    done
    return 1
}

# Sets `window` to the program's window once it shows, for up to $1 seconds.
await_window() {
    local seconds=$1
    found() {
        window=$(xdotool search --onlyvisible --name '多角形' 2>/dev/null | head -n 1)
        [ -n "$window" ]
    }
    poll "$seconds" found
}

# Screenshots of the window $window into $shot, and the colour of canvas
# pixel (x, y) on them: the canvas frame stands at (8, 48) with a 2-pixel
# border, so the pixel sits at window (x + 10, y + 50), and at a larger
# $scale it is the block of screen pixels from there on.
snap() { /usr/bin/import -window "$window" "$shot" 2>>"$work/import.log"; }
hex_at() {
    local k=${scale:-1}
    /usr/bin/convert "$shot" -format "%[hex:p{$((($1 + 10) * k)),$((($2 + 50) * k))}]" info:
}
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
