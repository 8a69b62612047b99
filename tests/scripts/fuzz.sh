#!/usr/bin/env bash
# Runs the event-sequence fuzzers side by side for SECONDS and fails on any
# finding: a crash, a sanitizer report, a broken invariant, a slow event or
# a leak. core_fuzzer drives the core window without a toolkit;
# event_fuzzer the desktop window on Qt's offscreen platform.
#
# A short run gives each fuzzer one process and starts from the committed
# seeds alone, so each spends its time on new inputs. With `keep` the cores
# (FUZZ_JOBS, all of them unless set) are shared out between the fuzzers,
# each running libFuzzer's -fork on its share; the inputs they find are kept
# in BUILD/fuzz and the next run with `keep` goes on from them. Findings go
# to BUILD/fuzz/findings/ either way.
#
# usage: fuzz.sh BUILD SECONDS [keep]
#   FUZZERS    the fuzzers to run (default: core_fuzzer event_fuzzer)
#   FUZZ_JOBS  the cores a `keep` run uses (default: nproc)
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
keep=${3:-}
src=$(cd "$(dirname "$0")/../.." && pwd)
read -r -a fuzzers <<<"${FUZZERS:-core_fuzzer event_fuzzer}"
for f in "${fuzzers[@]}"; do
  [ -x "$build/tests/fuzz/$f" ] || { echo "fuzz: $build/tests/fuzz/$f is not built" >&2; exit 1; }
done

work=$build/fuzz
mkdir -p "$work/findings"
tmp=$(mktemp -d "$work/run.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# The cores each fuzzer gets: one each for a short run; for a long one the
# core fuzzer, whose events are cheap, takes the larger half.
jobs=${FUZZ_JOBS:-$(nproc)}
share() {  # share INDEX
  if [ "$keep" != keep ]; then echo 1; return; fi
  local n=${#fuzzers[@]}
  local base=$((jobs / n)) extra=$((jobs % n))
  local j=$((base + ($1 < extra ? 1 : 0)))
  echo $((j < 1 ? 1 : j))
}

seeds_of() {
  case $1 in
    core_fuzzer) echo "$src/tests/fuzz/core-corpus" ;;
    *) echo "$src/tests/fuzz/corpus" ;;
  esac
}
# The window fuzzer's corpus keeps the folder it always had.
corpus_of() {
  case $1 in
    event_fuzzer) echo "$work/corpus" ;;
    *) echo "$work/$1-corpus" ;;
  esac
}

pids=()
logs=()
forked=()
for i in "${!fuzzers[@]}"; do
  f=${fuzzers[$i]}
  j=$(share "$i")
  if [ "$keep" = keep ]; then
    corpus=$(corpus_of "$f")
    log=$work/last-long-run-$f.log
  else
    corpus=$tmp/$f-corpus
    log=$work/last-short-run-$f.log
  fi
  mkdir -p "$corpus"
  opts=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$work/findings/$f-")
  # A forked run goes on past a crash of one of its processes; each input
  # it saved is replayed at the end.
  [ "$j" -gt 1 ] && opts+=(-fork="$j" -ignore_crashes=1)
  envs=()
  if [ "$f" = core_fuzzer ]; then
    # Long inputs from the start: each is a session of events, and the
    # reset between inputs costs more than an event.
    opts+=(-max_len=512 -len_control=0)
    mkdir -p "$tmp/core-stats"
    envs+=(CORE_FUZZER_STATS="$tmp/core-stats")
  fi
  echo "fuzz: $f for ${seconds} s on $j core(s) (log: $log)"
  # New inputs go into the first folder; the seeds stay as committed.
  env "${envs[@]}" "$build/tests/fuzz/$f" "${opts[@]}" "$corpus" "$(seeds_of "$f")" >"$log" 2>&1 &
  pids+=($!)
  logs+=("$log")
  forked+=("$j")
done
started=$SECONDS
touch "$tmp/started"

failed=0
for i in "${!fuzzers[@]}"; do
  f=${fuzzers[$i]}
  log=${logs[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  elapsed=$((SECONDS - started))
  if [ "${forked[$i]}" -gt 1 ]; then
    # The processes that fuzzed are gone; the one that forked them says
    # how far they got.
    grep -aE '^#[0-9]+: cov' "$log" | tail -n 1 || true
    grep -aE '^INFO: (fuzzed for|exiting)' "$log" || true
  else
    grep -aE "^(Done [0-9]+ runs|$f: |stat::number_of_executed_units|stat::peak_rss_mb)" "$log" || true
  fi
  if [ "$f" = core_fuzzer ]; then
    # Every fuzzing process of the run leaves its totals (the merges
    # replay inputs and are not counted).
    cat "$tmp"/core-stats/* 2>/dev/null | awk -v s="$elapsed" '
      { inputs += $2; events += $4; prints += $8 }
      END { printf "fuzz: core_fuzzer played %d events in %d inputs (%d prints) in %d s: %.0f events/s\n",
                   events, inputs, prints, s, (s > 0 ? events / s : 0) }'
  fi
  if [ "${forked[$i]}" -gt 1 ]; then
    # What a forked run saved: a finding if it fails again on its own; the
    # sanitizers' own rare failures (LeakSanitizer's thread tracer dying as
    # a process exits) leave an input that plays cleanly, and are only told.
    while IFS= read -r -d '' found; do
      if "$build/tests/fuzz/$f" "$found" >"$tmp/replay.log" 2>&1; then
        echo "fuzz: $f: $(basename "$found") did not fail again when replayed alone:" \
          "$(grep -aE -m1 'ERROR|fatal error|signal' "$log" || echo 'see the log')"
        mv "$found" "$found.unreproduced"
      else
        tail -n 40 "$tmp/replay.log" >&2
        status=1
      fi
    done < <(find "$work/findings" -name "$f-*" -newer "$tmp/started" ! -name '*.unreproduced' -print0)
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$log" >&2
    echo "fuzz: $f FINDING (exit status $status); the input is in $work/findings/" >&2
    if [ "$f" = core_fuzzer ]; then
      echo "fuzz: replay it with CORE_FUZZER_TRACE=1 $build/tests/fuzz/$f FILE" >&2
    else
      echo "fuzz: replay it with EVENT_FUZZER_TRACE=1 $build/tests/fuzz/$f FILE" >&2
    fi
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: no finding"
