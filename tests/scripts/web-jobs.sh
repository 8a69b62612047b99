#!/usr/bin/env bash
# make web runs as many compilers at once as JOBS says, as the other builds
# do, and all cores only when nothing says otherwise. The page's build
# script is run with a stand-in for its inner make that notes its -j and
# leaves a page behind; nothing is compiled.
#
# usage: web-jobs.sh SOURCE-DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cat >"$tmp/bin/make" <<'SHIM'
#!/usr/bin/env bash
for a in "$@"; do case $a in -j*) echo "$a" >"$JOBS_SEEN" ;; esac; done
echo page >"${!#}"
SHIM
chmod +x "$tmp/bin/make"
# Not the jobserver of a make that runs this test.
unset MAKEFLAGS MFLAGS MAKELEVEL
cores=$(nproc)
other=$((cores > 3 ? 3 : cores + 1))

fails=0
check() {  # what, expected -j, command...
  local what=$1 want=$2
  shift 2
  rm -f "$tmp/seen"
  if ! JOBS_SEEN=$tmp/seen PATH="$tmp/bin:$PATH" "$@" >"$tmp/log" 2>&1; then
    echo "web-jobs: $what: failed" >&2
    cat "$tmp/log" >&2
    fails=$((fails + 1))
    return
  fi
  local seen
  seen=$(cat "$tmp/seen" 2>/dev/null || echo "no -j")
  if [ "$seen" != "-j$want" ]; then
    echo "web-jobs: $what: the page's make ran with $seen, not -j$want" >&2
    fails=$((fails + 1))
  fi
}
check "make web JOBS=$other" "$other" \
  /usr/bin/make -C "$src" --no-print-directory web JOBS="$other" WEB_BUILD="$tmp/a"
check "JOBS=$other build-web.sh" "$other" env JOBS="$other" "$src/scripts/build-web.sh" "$tmp/b"
check "build-web.sh without JOBS" "$cores" env -u JOBS "$src/scripts/build-web.sh" "$tmp/c"
[ "$fails" -eq 0 ] || exit 1
echo "web-jobs: make web and build-web.sh run the compilers JOBS says"
