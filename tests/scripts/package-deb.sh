#!/usr/bin/env bash
# The Debian package end to end: builds it with CPack from the build tree,
# checks its control data and its files, unpacks it into an empty root and
# starts the unpacked program as its launcher says, on a private X server.
#
# usage: package-deb.sh BUILD-DIR
set -euo pipefail

build=$(cd "${1:?usage: package-deb.sh BUILD-DIR}" && pwd)
id=io.github.zelkaro.kusabi

# shellcheck source=tests/scripts/private-x.sh
source "$(dirname "${BASH_SOURCE[0]}")/private-x.sh"
begin_script package-deb

# ---- Build it

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack failed"
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one .deb in $work/out"
deb=${debs[0]}

# ---- Control data

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kusabi ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sed '/^$/d')
# The shared libraries the binary links, found by dpkg-shlibdeps, and what
# it loads by name at run time.
for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libcups2 \
    fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n; do
    grep -qx "$need" <<<"$names" || fail "Depends lacks $need: $depends"
done
# Each names a real package: the same ones the build needed are installed here.
for name in $names; do
    dpkg-query -W -f='${Package}\n' "$name" >/dev/null 2>&1 || fail "Depends names $name, which is no installed package"
done

# ---- Files: the program, its launcher, its AppStream data and its icon, owned by root

contents=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sort)
expected=$(sort <<EOF
./usr/bin/kusabi
./usr/share/applications/$id.desktop
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/metainfo/$id.metainfo.xml
EOF
)
[ "$files" = "$expected" ] || fail "the package holds:
$files
instead of:
$expected"
awk '$2 != "root/root" {exit 1}' <<<"$contents" || fail "files not owned by root: $contents"
grep -q '^-rwxr-xr-x .* \./usr/bin/kusabi$' <<<"$contents" || fail "usr/bin/kusabi is not executable"

# ---- Unpacked into an empty root

root=$work/root
dpkg -x "$deb" "$root"
# Loads its libraries from the system, not from a build tree.
if readelf -d "$root/usr/bin/kusabi" | grep -E 'RPATH|RUNPATH'; then fail "the binary keeps a library path"; fi
launcher=$root/usr/share/applications/$id.desktop
# The AppStream data finds its launcher and the launcher its icon.
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 || fail "appstreamcli validate-tree failed"
icon=$(sed -n 's/^Icon=//p' "$launcher")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the launcher's icon $icon is not in the package"
exec_line=$(sed -n 's/^Exec=//p' "$launcher")
export PATH=$root/usr/bin:$PATH
[ "$(command -v "${exec_line%% *}")" = "$root/usr/bin/kusabi" ] || fail "the launcher's Exec=$exec_line is not the packaged program"

start_private_x || fail "no X server could be started on :91 to :150"
# shellcheck disable=SC2086 # the Exec line is a command line
$exec_line >"$work/program.log" 2>&1 &
pids+=("$!")
await_window 20 || fail "the window '多角形と角' did not appear"

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH"x"$HEIGHT" = 917x687 ] || fail "the window is ${WIDTH}x$HEIGHT"
# Docks match the window to the launcher by its class.
wm_class=$(xprop -id "$window" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$launcher")
grep -q "\"$startup_class\"" <<<"$wm_class" || fail "WM_CLASS is $wm_class, the launcher says $startup_class"
# And it paints: the canvas turns white.
canvas_white() {
    [ "$(/usr/bin/import -window "$window" -crop 1x1+410+350 -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | head -n 1)" = "#FFFFFF" ]
}
poll 10 canvas_white || fail "the canvas never turned white"

echo "package-deb: ok ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
