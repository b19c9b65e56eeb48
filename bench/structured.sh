#!/usr/bin/env bash
# Structured-program benchmark, every figure from one run:
#  - krvscan then krvlogic, as separate programs as a batch file runs them,
#    on a generated structured RPG II program, beside ratfor on a structured
#    Fortran program of the same shape and length: lines per second of each
#    and their ratio;
#  - krvscan passing plain lines through, beside sed -n p on the same file;
#  - peak memory of each pass on structured programs of 10,000, LINES and
#    ten times LINES lines, which must stay the same.
# Times are the median of 7 runs of each whole process, the two commands of
# a pair run in turn. ratfor is installed where it is missing.
#   bench/structured.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
lines=${2:-1000000}
runs=7
src=$(pwd)
bench_need_ratfor
bench_build "$build" krvscan krvlogic copyexs
bench_workdir
: >COPYIN.DAT
bench_macros

# Runs a command once with empty input, its output thrown away; prints its
# wall seconds, its processor seconds (user and system) and its peak memory
# (kB).
once() {
  local t0=$EPOCHREALTIME
  /usr/bin/time -f "%U %S %M" -o mem.txt "$@" >/dev/null 2>&1 </dev/null || true
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" '{ u = $1; s = $2; m = $3 } END {
    printf "%.4f %.2f %s\n", b - a, u + s, m }' mem.txt
}

# pair LABEL-A LABEL-B COUNT-A COUNT-B 'COMMAND A' 'COMMAND B': runs A and B
# in turn, $runs times each, and prints each median with its rate, and the
# ratios of the rates: of the medians, and the median of the ratios of the
# runs taken pair by pair (which holds when the machine's speed drifts),
# in wall and in processor time.
pair() {
  local la=$1 lb=$2 na=$3 nb=$4 ca=$5 cb=$6
  : >runs.txt
  once sh -c "$ca" >/dev/null
  once sh -c "$cb" >/dev/null
  for _ in $(seq "$runs"); do
    echo "$(once sh -c "$ca") $(once sh -c "$cb")" >>runs.txt
  done
  local ta tb wall cpu
  ta=$(cut -d' ' -f1 runs.txt | median)
  tb=$(cut -d' ' -f4 runs.txt | median)
  wall=$(awk -v na="$na" -v nb="$nb" '{ print (na / $1) / (nb / $4) }' runs.txt | median)
  cpu=$(awk -v na="$na" -v nb="$nb" '$2 > 0 && $5 > 0 { print (na / $2) / (nb / $5) }' runs.txt |
    median)
  awk -v la="$la" -v lb="$lb" -v na="$na" -v nb="$nb" -v ta="$ta" -v tb="$tb" \
    -v wall="$wall" -v cpu="$cpu" 'BEGIN {
    printf "%-30s %8.3f s %12.0f lines/s\n", la, ta, na / ta
    printf "%-30s %8.3f s %12.0f lines/s\n", lb, tb, nb / tb
    printf "%-30s %8.2f\n", "rate A / rate B, of medians", (na / ta) / (nb / tb)
    printf "%-30s %8.2f\n", "rate A / rate B, pair by pair", wall
    printf "%-30s %8.2f\n", "the same in processor time", cpu
  }'
}

gen=$src/bench/gen_structured.py
python3 "$gen" "$lines" krv >SOURCE.DAT
python3 "$gen" "$lines" ratfor >PROGRAM.R
echo "SOURCE.DAT: $lines lines, $(grep -c '^    +' SOURCE.DAT) statement lines;" \
  "PROGRAM.R: $lines lines"
echo "== structured: krvscan then krvlogic beside ratfor (median of $runs)"
pair "krvscan + krvlogic" "ratfor" "$lines" "$lines" \
  "$bin/krvscan >/dev/null && $bin/krvlogic >/dev/null" "ratfor PROGRAM.R >PROGRAM.F"
echo "OUTPUT.DAT: $(tr -cd '\n' <OUTPUT.DAT | wc -c) lines, $(grep -c 'ERROR' OUTPUT.DAT || true) errors"

echo "== pass-through: krvscan beside sed -n p (median of $runs)"
python3 "$src/bench/gen_source.py" "$lines" plain >SOURCE.DAT
pair "krvscan" "sed -n p" "$lines" "$lines" "$bin/krvscan >/dev/null" "sed -n p SOURCE.DAT >SED.OUT"

echo "== peak memory (kB)"
for n in 10000 "$lines" $((lines * 10)); do
  python3 "$gen" "$n" krv >SOURCE.DAT
  scan=$(once "$bin/krvscan" | cut -d' ' -f3)
  logic=$(once "$bin/krvlogic" | cut -d' ' -f3)
  printf '%10s lines   krvscan %8s kB   krvlogic %8s kB\n' "$n" "$scan" "$logic"
done
