#!/usr/bin/env bash
# Runs every benchmark program of a build, one after another.
# usage: run-bench.sh BUILD_DIR
# BENCH_REPS (default 20) repetitions of each benchmark run in random order
# across the program, so that ours and its reference meet the same noise; the
# median of each is printed, and the program's results (every repetition,
# every aggregate and the machine's context) go to
# BUILD_DIR/bench-results/NAME.json; bench-pairs.py compares pairs by the
# fastest quarter of the repetitions, which other load on the machine
# disturbs least.
# BENCH_FILTER, if set, is passed on as --benchmark_filter.
# BENCH_MIN_TIME (seconds, default 0.1) is the least time of one repetition:
# many short repetitions give a steadier median than a few long ones.
# BENCH_TIMEOUT (seconds, default 1800; 0 for none) bounds each program: one
# still running then is killed and counted as failed, so a run always ends.
# The programs take a first SIGTERM only as a request to close their
# windows, so the kill follows shortly after it.
set -uo pipefail
build=$(cd "$1" && pwd)
reps=${BENCH_REPS:-20}
min_time=${BENCH_MIN_TIME:-0.1}
limit=${BENCH_TIMEOUT:-1800}
bounded=()
if [ "$limit" != 0 ] && command -v timeout >/dev/null; then
  bounded=(timeout --foreground --kill-after=10 "$limit")
fi
results="$build/bench-results"
mkdir -p "$results"

# Only the median and the spread between repetitions reach the screen.
keep_medians() {
  awk '$1 ~ /_(mean|stddev)$/ { next } { print; fflush() }'
}

status=0
found=0
for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  name=$(basename "$program")
  echo "== $name"
  args=(--benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true
        --benchmark_display_aggregates_only=true --benchmark_min_time="$min_time"
        --benchmark_out="$results/$name.json" --benchmark_out_format=json)
  [ -n "${BENCH_FILTER:-}" ] && args+=(--benchmark_filter="$BENCH_FILTER")
  rm -f "$results/$name.json"
  "${bounded[@]}" "$program" "${args[@]}" | keep_medians
  code=${PIPESTATUS[0]}
  if [ "${#bounded[@]}" -gt 0 ] && { [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; }; then
    echo "FAILED: $name did not end within ${limit} s"
    status=1
  elif [ "$code" -ne 0 ]; then
    echo "FAILED: $name"
    status=1
  fi
  # A filter that matches nothing in this program leaves an empty file.
  [ -s "$results/$name.json" ] || rm -f "$results/$name.json"
done
[ $found = 1 ] || echo "no benchmark programs in $build/bench"
if [ $found = 1 ] && command -v python3 >/dev/null; then
  python3 "$(dirname "$0")/bench-pairs.py" "$results" || status=1
fi
exit $status
