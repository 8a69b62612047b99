#!/usr/bin/env bash
# Runs the event-sequence fuzzer for SECONDS and fails on any finding: a
# crash, a sanitizer report, a broken invariant, a slow event or a leak.
# A short run starts from the committed seeds alone, so each one spends its
# time on new inputs; with `keep` the inputs it finds are kept in BUILD and
# the next run with `keep` goes on from them.
#
# usage: fuzz.sh BUILD SECONDS [keep]
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
fuzzer=$build/tests/fuzz/event_fuzzer
[ -x "$fuzzer" ] || { echo "fuzz: $fuzzer is not built" >&2; exit 1; }

work=$build/fuzz
mkdir -p "$work/findings"
if [ "${3:-}" = keep ]; then
  corpus=$work/corpus
  log=$work/last-long-run.log
  mkdir -p "$corpus"
else
  corpus=$(mktemp -d "$work/run.XXXXXX")
  log=$work/last-short-run.log
  trap 'rm -rf "$corpus"' EXIT
fi
echo "fuzz: ${seconds} s of event sequences (log: $log)"
status=0
# New inputs go into the first folder; the seeds stay as committed.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$corpus" "$src/tests/fuzz/corpus" >"$log" 2>&1 || status=$?

grep -aE '^(Done [0-9]+ runs|event_fuzzer: |stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
if [ "$status" -ne 0 ]; then
  tail -n 80 "$log" >&2
  echo "fuzz: FINDING (exit status $status); the input is in $work/findings/" >&2
  echo "fuzz: replay it with EVENT_FUZZER_TRACE=1 $fuzzer FILE" >&2
  exit 1
fi
echo "fuzz: no finding"
