#!/usr/bin/env bash
# The core knows no toolkit and no shell: no file outside src/desktop/ and
# src/web/, nor any of the core's tests, includes a toolkit header or a
# shell's file.
#
# usage: check-core.sh SOURCE-DIR
set -euo pipefail
cd "$1"
# The core and its own tests.
core=$( (find src -name '*.cpp' -o -name '*.h' | grep -v -E '^src/(desktop|web)/'
         find tests/geometry tests/paint tests/window tests/tools tests/commands \
              tests/support/core_window.h tests/support/scripted_platform.h tests/support/held_buttons.h \
              tests/support/quiet_platform.h tests/support/bitmap_compare.h tests/fuzz/core_fuzzer.cpp \
              tests/web/sessions.cpp tests/web/drag_core_bench.cpp \
              -name '*.cpp' -o -name '*.h' 2>/dev/null) | sort -u)
toolkit=$(grep -l -E '#include[[:space:]]*[<"](Q[A-Za-z]|qt|cups/|emscripten)' $core || true)
shell=$(grep -l -E '#include[[:space:]]*"(desktop|web)/' $core || true)
[ -z "$toolkit" ] || { echo "check-core: toolkit headers in the core: $toolkit" >&2; exit 1; }
[ -z "$shell" ] || { echo "check-core: the core includes a shell: $shell" >&2; exit 1; }
echo "check-core: $(wc -w <<<"$core") core files, no toolkit, no shell"
