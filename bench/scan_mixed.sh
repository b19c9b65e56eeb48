#!/usr/bin/env bash
# Phase-one benchmark: krvscan over a generated SOURCE.DAT with about one
# statement line in three (free-form operations, structured statements,
# directives), beside sed -n p on the same bytes. Prints seconds, lines per
# second and peak memory (kB) of each; then the peak memory of krvscan on a
# source ten times the size, which must stay the same.
#   bench/scan_mixed.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
lines=${2:-1000000}
gen=$(pwd)/bench/gen_source.py
bench_build "$build" krvscan copyexs
bench_workdir

: >COPYIN.DAT
bench_macros

python3 "$gen" "$lines" mixed >SOURCE.DAT
echo "SOURCE.DAT: $lines lines, $(stat -c %s SOURCE.DAT) bytes, $(grep -c '^    +' SOURCE.DAT) statement lines"
measure "krvscan" "$lines" "$bin/krvscan"
measure "sed -n p" "$lines" sh -c 'sed -n p SOURCE.DAT >SED.OUT'

big=$((lines * 10))
python3 "$gen" "$big" mixed >SOURCE.DAT
echo "SOURCE.DAT: $big lines, $(stat -c %s SOURCE.DAT) bytes"
measure "krvscan" "$big" "$bin/krvscan"
