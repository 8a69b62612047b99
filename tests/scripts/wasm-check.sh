#!/usr/bin/env bash
# A driver that checks itself (tests/web/NAME.cpp), run natively and as
# WebAssembly under node: both must succeed.
#
# usage: wasm-check.sh SOURCE-DIR OUT-DIR CORE-LIST NAME NATIVE-DRIVER
set -euo pipefail
root=$1 out=$2 list=$3 name=$4 native=$5
bash "$root/tests/scripts/wasm-build.sh" "$root" "$out" "$list" "$name"
status=0
for side in native wasm; do
  if [ $side = native ]; then run=("$native"); else run=(node "$out/$name.js"); fi
  if said=$("${run[@]}" 2>&1); then
    echo "$side: $said"
  else
    echo "$side failed: $said"
    status=1
  fi
done
exit $status
