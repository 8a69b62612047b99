#!/usr/bin/env bash
# Every C++ file of the project as clang-format leaves it (.clang-format);
# `make format` applies it.
#
# usage: check-format.sh SOURCE-DIR
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (scripts/install-deps)" >&2; exit 1; }
files=$(find src tests -name '*.cpp' -o -name '*.h' | sort)
bad=()
for f in $files; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: not formatted (run make format): ${bad[*]}" >&2
  exit 1
fi
echo "check-format: $(wc -w <<<"$files") files formatted"
