#!/usr/bin/env bash
# krv FILE, both passes in one process on two threads, beside ratfor on a
# structured Fortran program of the same shape and length (the programs of
# bench/gen_structured.py): the median of 7 runs of each, lines per second
# and their ratio; then krv's peak memory on programs of 10,000, LINES and
# ten times LINES lines, in file mode and in directory mode.
#   bench/krv_file.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
lines=${2:-1000000}
runs=7
src=$(pwd)
bench_need_ratfor
bench_build "$build" krv copyexs
bench_workdir
gen=$src/bench/gen_structured.py
: >COPYIN.DAT
bench_macros

# Wall seconds of one run of a command, its output thrown away.
wall() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 </dev/null || true
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}

# Seconds and peak memory (kB) of one run; krv exits 1 on a program with
# errors, which time reports on a line of its own before the figures.
peak() {
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>&1 </dev/null || true
  read -r secs kb < <(tail -n 1 time.txt)
  printf '%-28s %8s s %8s kB peak\n' "$label" "$secs" "$kb"
}

python3 "$gen" "$lines" krv >PROG.krv
python3 "$gen" "$lines" ratfor >PROGRAM.R
: >krv.txt
: >ratfor.txt
for _ in $(seq "$runs"); do
  wall "$bin/krv" -o PROG.out PROG.krv >>krv.txt
  wall sh -c 'ratfor PROGRAM.R >PROGRAM.F' >>ratfor.txt
done
tk=$(median <krv.txt)
tr=$(median <ratfor.txt)
echo "== krv FILE beside ratfor, $lines lines each (median of $runs)"
awk -v n="$lines" -v tk="$tk" -v tr="$tr" 'BEGIN {
  printf "%-24s %8.3f s %12.0f lines/s\n", "krv FILE", tk, n / tk
  printf "%-24s %8.3f s %12.0f lines/s\n", "ratfor", tr, n / tr
  printf "%-24s %8.2f\n", "rate krv / rate ratfor", tr / tk
}'

echo "== peak memory"
for n in 10000 "$lines" $((lines * 10)); do
  python3 "$gen" "$n" krv >SOURCE.DAT
  peak "krv FILE, $n lines" "$bin/krv" -o PROG.out SOURCE.DAT
  peak "krv (directory), $n lines" "$bin/krv"
done
