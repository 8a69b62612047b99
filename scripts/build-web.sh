#!/usr/bin/env bash
# Builds the page: the core and src/web/*.cpp with emscripten, and the
# page's writer (src/web/page/, the same core built natively), which puts
# the window as the core starts it, the script and the WebAssembly into one
# self-contained HTML file, BUILD_WEB/kusabi.html.
#
# usage: [JOBS=N] build-web.sh [BUILD-DIR]
#   JOBS  the compilers run at once (default: nproc); make passes its own
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-web}
mkdir -p "$out"
# Debian's em++ under Node 20 finds its modules only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

core=$(sed -n 's/^  \(src\/[a-z]*\/[A-Za-z0-9]*\.cpp\)$/\1/p' "$src/CMakeLists.txt" | grep -v '^src/desktop/')
exports=$(grep -o 'EMSCRIPTEN_KEEPALIVE [^(]*kusabi_[a-z_]*' "$src"/src/web/WebApp.cpp |
          sed 's/.* \**\(kusabi_[a-z_]*\)$/"_\1"/' | paste -sd, -)

# The core's files as the CMake build lists them, kept unchanged on disk
# while they are, so nothing relinks for nothing.
list=$out/core-sources.txt
echo "$core" | cmp -s - "$list" 2>/dev/null || echo "$core" >"$list"

# The code generation (src/web/wasm-flags) asks for WebAssembly SIMD and bulk
# memory (every browser since 2023: Chrome and Edge 91, Firefox 89, Safari
# 16.4), which keep the drag within twice the native time; the page tells a
# browser without them so. Only what changed is compiled again, in parallel.
make --no-print-directory -s -f "$src/src/web/wasm.mk" -j"${JOBS:-$(nproc)}" ROOT="$src" OUT="$out" \
  CORE_LIST="$list" EXPORTS="$exports" "$out/kusabi.html"
size=$(stat -c %s "$out/kusabi.html")
[ "$size" -le 1048576 ] || { echo "build-web: kusabi.html is $size bytes, over 1 MB" >&2; exit 1; }
echo "build-web: $out/kusabi.html ($size bytes)"
