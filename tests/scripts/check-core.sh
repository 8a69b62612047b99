#!/usr/bin/env bash
# The core knows no toolkit and no shell: no file outside src/desktop/ and
# src/web/ includes a toolkit header, and none includes a shell's file.
#
# usage: check-core.sh SOURCE-DIR
set -euo pipefail
cd "$1"
core=$(find src -name '*.cpp' -o -name '*.h' | grep -v -E '^src/(desktop|web)/' | sort)
toolkit=$(grep -l -E '#include[[:space:]]*[<"](Q[A-Za-z]|qt|cups/|emscripten)' $core || true)
shell=$(grep -l -E '#include[[:space:]]*"(desktop|web)/' $core || true)
[ -z "$toolkit" ] || { echo "check-core: toolkit headers in the core: $toolkit" >&2; exit 1; }
[ -z "$shell" ] || { echo "check-core: the core includes a shell: $shell" >&2; exit 1; }
echo "check-core: $(wc -w <<<"$core") core files, no toolkit, no shell"
