#!/usr/bin/env bash
# Runs any number of random structured programs through both passes and
# checks that each translation computes what its program means:
#   tests/exec/soak.sh [COUNT] [FIRST] [BUILD]   (default 10000 seeds from 1, build/)
# The seeds are split over the machine's cores; failing seeds are reduced
# and printed. Not part of the suite.
set -euo pipefail
count=${1:-10000}
first=${2:-1}
build=$(cd "${3:-build}" && pwd)
jobs=$(nproc)
per=$(((count + jobs - 1) / jobs))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((j = 0; j < jobs; j++)); do
  from=$((first + j * per))
  n=$((count - j * per))
  ((n > per)) && n=$per
  ((n <= 0)) && break
  "$build/bin/krv_exec_soak" "$from" "$n" "$build/bin" >"$out/$j" 2>&1 &
done

wait
failed=0
for f in "$out"/*; do
  grep -av " seeds from " "$f" || true
  n=$(sed -n 's/.* seeds from [0-9]*, \([0-9]*\) failed/\1/p' "$f")
  failed=$((failed + ${n:-0}))
done
echo "$count seeds from $first: $failed failed"
[ "$failed" -eq 0 ]
