#!/usr/bin/env bash
# Builds the page: the core and src/web/*.cpp with emscripten into one
# self-contained HTML file (the WebAssembly embedded), BUILD_WEB/kusabi.html.
#
# usage: build-web.sh [BUILD-DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-web}
mkdir -p "$out"
# Debian's em++ under Node 20 finds its modules only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

core=$(sed -n 's/^  \(src\/[a-z]*\/[A-Za-z0-9]*\.cpp\)$/\1/p' "$src/CMakeLists.txt" | grep -v '^src/desktop/')
exports=$(grep -o 'EMSCRIPTEN_KEEPALIVE [^(]*kusabi_[a-z_]*' "$src"/src/web/WebApp.cpp |
          sed 's/.* \**\(kusabi_[a-z_]*\)$/"_\1"/' | paste -sd, -)

cd "$src"
em++ -std=c++20 -O2 -Wall -Wextra -Werror -Isrc \
  $core src/web/*.cpp \
  -sSINGLE_FILE=1 -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 \
  -sENVIRONMENT=web -sINVOKE_RUN=0 \
  -sEXPORTED_FUNCTIONS="[$exports,\"_malloc\",\"_free\"]" \
  -sEXPORTED_RUNTIME_METHODS='["UTF8ToString","stringToUTF8","lengthBytesUTF8"]' \
  --shell-file src/web/shell.html --post-js src/web/kusabi.js \
  -o "$out/kusabi.html.tmp.html"
mv "$out/kusabi.html.tmp.html" "$out/kusabi.html"
size=$(stat -c %s "$out/kusabi.html")
[ "$size" -le 1048576 ] || { echo "build-web: kusabi.html is $size bytes, over 1 MB" >&2; exit 1; }
echo "build-web: $out/kusabi.html ($size bytes)"
