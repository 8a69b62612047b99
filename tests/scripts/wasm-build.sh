#!/usr/bin/env bash
# Builds one web driver (tests/web/NAME.cpp) with the core as WebAssembly
# for node, in OUT-DIR; only what changed since the last build is compiled
# again. EXTRA_WASM_FLAGS adds compiler flags to the WebAssembly side alone;
# JOBS (which make exports) caps the compilers run at once (default: nproc).
#
# usage: wasm-build.sh SOURCE-DIR OUT-DIR CORE-LIST NAME
set -euo pipefail
root=$1 out=$2 list=$3 name=$4
for tool in em++:emscripten node:nodejs; do
  command -v "${tool%%:*}" >/dev/null || {
    echo "wasm-build: ${tool%%:*} is missing: install the Debian package ${tool#*:} (scripts/install-deps)" >&2
    exit 1
  }
done
# Debian's em++ runs its JavaScript tools with node, which finds their
# modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$out"
log="$out/build-$name.log"
if ! make --no-print-directory -f "$root/src/web/wasm.mk" -j"${JOBS:-$(nproc)}" ROOT="$root" OUT="$out" \
     CORE_LIST="$list" EXTRA="${EXTRA_WASM_FLAGS:-}" "$out/$name.js" >"$log" 2>&1; then
  cat "$log" >&2
  echo "wasm-build: the WebAssembly build of $name failed" >&2
  exit 1
fi
