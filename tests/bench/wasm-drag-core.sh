#!/usr/bin/env bash
# The drag core (clear, CalcAngles, PaintAngleMarks: the native DragCore
# benchmark's moves) natively and as WebAssembly under node, in turns in
# one run so both see the same machine. Each run reports the median of its
# rounds; the figure is the median of the runs' ratios. Fails when
# WebAssembly takes more than 1.5 times the native time.
#
# usage: wasm-drag-core.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
root=$(cd "$1" && pwd) build=$2
web="$build/tests/web"
cmake --build "$build" --target web_drag_core >/dev/null
bash "$root/tests/scripts/wasm-build.sh" "$root" "$web/wasm" "$web/core-sources.txt" drag_core_bench
moves=${MOVES:-640} rounds=${ROUNDS:-15} runs=${RUNS:-5}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The processors of this kind of machine do not all run at one speed (a
# shared host), and a process lands on any of them: each run's two sides are
# held to one processor, the one the run starts on, so that its ratio
# compares like with like. The figure is the median of the runs' ratios.
native=() wasm=() ratio=()
for _ in $(seq "$runs"); do
  cpu=$(awk '{ print $39 }' /proc/self/stat)
  n=$(taskset -c "$cpu" "$web/web_drag_core" "$moves" "$rounds")
  w=$(taskset -c "$cpu" node "$web/wasm/drag_core_bench.js" "$moves" "$rounds")
  # The same pixels on both sides, or the times are of different work.
  [ "${n#* checksum }" = "${w#* checksum }" ] || {
    echo "wasm-drag-core: the two builds painted differently ($n / $w)" >&2
    exit 1
  }
  native+=("$(awk '{ print $2 }' <<<"$n")")
  wasm+=("$(awk '{ print $2 }' <<<"$w")")
  ratio+=("$(awk -v w="${wasm[-1]}" -v n="${native[-1]}" 'BEGIN { print w / n }')")
done
n=$(printf '%s\n' "${native[@]}" | median)
w=$(printf '%s\n' "${wasm[@]}" | median)
r=$(printf '%s\n' "${ratio[@]}" | median)
awk -v w="$w" -v n="$n" -v r="$r" 'BEGIN {
  printf "wasm drag core: %.1f µs, native: %.1f µs, ratio %.2f (at most 1.5)\n", w, n, r
  exit r > 1.5
}'
