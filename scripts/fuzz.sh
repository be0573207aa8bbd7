#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS: runs every fuzzer the build lists for SECONDS each, starting from the
# seed corpus in fuzz/corpus/NAME when there is one, with a fixed random seed so that a run can
# be repeated. A crash fails the run and keeps the input.
set -euo pipefail
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
list="$build/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzzer list at $list" >&2; exit 1; }
count=0
while read -r name; do
  [ -n "$name" ] || continue
  exe=$(find "$build" -type f -name "$name" -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "fuzzer $name was not built" >&2; exit 1; }
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  echo "-- $name for ${seconds}s"
  (cd "$work" && "$exe" -seed=1 -max_total_time="$seconds" -print_final_stats=0 "$work" "${seeds[@]}" 2>"$work/log") || {
    tail -n 40 "$work/log" >&2; echo "fuzzer $name failed; inputs kept in $work" >&2; exit 1; }
  rm -rf "$work"
  count=$((count + 1))
done < "$list"
echo "fuzz: $count passed, 0 failed"
