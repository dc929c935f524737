#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on its seeds.
# usage: run-fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
# Targets that run console lines may save files into the current directory:
# let them do it in a scratch folder of the build, never in the source tree.
work="$build/fuzz/work"
mkdir -p "$work"
cd "$work"
status=0
for target in "$build"/fuzz/*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/fuzz/corpus/$name"
  seeds="$build/fuzz/seeds/$name"
  mkdir -p "$corpus" "$seeds"
  echo "== $name ($seconds s)"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/fuzz/" "$corpus" "$seeds" \
      >"$build/fuzz/$name.log" 2>&1; then
    echo "FAILED: $name (see $build/fuzz/$name.log)"
    tail -n 40 "$build/fuzz/$name.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec' "$build/fuzz/$name.log" || true
  fi
done
exit $status
