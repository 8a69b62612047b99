#!/usr/bin/env bash
# The core natively and as WebAssembly must agree to the last bit: both play
# the sessions of tests/web/sessions.cpp and their lines must be the same.
# On a difference, the first differing session is shown with its records.
#
# usage: wasm-same.sh SOURCE-DIR OUT-DIR CORE-LIST NATIVE-DRIVER
set -euo pipefail
root=$1 out=$2 list=$3 native=$4
bash "$root/tests/scripts/wasm-build.sh" "$root" "$out" "$list" sessions
wasm=(node "$out/sessions.js")

"$native" >"$out/native.txt" || { echo "wasm-same: the native driver failed" >&2; exit 1; }
"${wasm[@]}" >"$out/wasm.txt" || { echo "wasm-same: the WebAssembly driver failed" >&2; exit 1; }

# Both ran the whole table to its end.
for side in native wasm; do
  f="$out/$side.txt"
  announced=$(sed -n '1s/^sessions \([0-9][0-9]*\)$/\1/p' "$f")
  played=$(grep -c '^session ' "$f" || true)
  if [ -z "$announced" ] || [ "$announced" -eq 0 ] || [ "$played" -ne "$announced" ] ||
     [ "$(tail -n 1 "$f")" != end ]; then
    echo "wasm-same: the $side side printed ${played} of ${announced:-no} sessions" >&2
    exit 1
  fi
done

if ! cmp -s "$out/native.txt" "$out/wasm.txt"; then
  line=$( (cmp "$out/native.txt" "$out/wasm.txt" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
  n=$(sed -n "${line}p" "$out/native.txt")
  w=$(sed -n "${line}p" "$out/wasm.txt")
  echo "wasm-same: line $line differs"
  echo "  native: $n"
  echo "  wasm:   $w"
  # The records behind the differing line, from both sides.
  look=$(sed -E 's/^(session|step) (.*): .*/\2/' <<<"$n")
  "$native" --full | grep -F "  $look " >"$out/native-full.txt" || true
  "${wasm[@]}" --full | grep -F "  $look " >"$out/wasm-full.txt" || true
  echo "wasm-same: the records of \"$look\" that differ (- native, + wasm):"
  diff "$out/native-full.txt" "$out/wasm-full.txt" | grep '^[<>]' | sed 's/^</-/; s/^>/+/' | head -40
  exit 1
fi
echo "wasm-same: $(grep -c '^session ' "$out/native.txt") sessions and" \
  "$(grep -c '^step ' "$out/native.txt") steps inside them the same natively and in WebAssembly"
