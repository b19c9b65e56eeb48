#!/usr/bin/env bash
# Pass-through benchmark: krvscan over a generated SOURCE.DAT of ordinary
# RPG II lines, beside sed -n p and cat on the same bytes; copyexs loading
# 100,000 members of 10 lines. Prints seconds, lines (records) per second and peak memory (kB) of each.
#   bench/passthrough.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
lines=${2:-1000000}
src=$(pwd)
bench_build "$build" krvscan copyexs
bench_workdir

python3 "$src/bench/gen_copyin.py" 0 1 >COPYIN.DAT
bench_macros
python3 "$src/bench/gen_source.py" "$lines" plain >SOURCE.DAT
echo "SOURCE.DAT: $lines lines, $(stat -c %s SOURCE.DAT) bytes"
measure "krvscan" "$lines" "$bin/krvscan"
measure "sed -n p" "$lines" sh -c 'sed -n p SOURCE.DAT >SED.OUT'
measure "cat" "$lines" sh -c 'cat SOURCE.DAT >CAT.OUT'

python3 "$src/bench/gen_copyin.py" 100000 10 >COPYIN.DAT
echo "COPYIN.DAT: 100000 members of 10 lines, $(stat -c %s COPYIN.DAT) bytes"
measure "copyexs" 1000000 "$bin/copyexs"
ls -l COPYO.DBF COPYO.NDX | awk '{print $5, $9}'
