#!/usr/bin/env bash
# Member benchmark: krvscan over a generated SOURCE.DAT with a macro call in
# every tenth line (five member lines each, one of them a nested call) and a
# macro definition every 1000 lines, beside sed -n p on the same bytes.
# Prints seconds, SOURCE.DAT lines per second and peak memory (kB); then the
# peak memory on a source ten times the size, which must stay the same.
#   bench/scan_members.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
lines=${2:-1000000}
gen=$(pwd)/bench/gen_members.py
bench_build "$build" krvscan copyexs
bench_workdir

library() {
  python3 "$gen" copyin >COPYIN.DAT
  bench_macros
}

library
python3 "$gen" source "$lines" >SOURCE.DAT
echo "SOURCE.DAT: $lines lines, $(stat -c %s SOURCE.DAT) bytes, about $((lines / 10)) macro calls"
measure "krvscan" "$lines" "$bin/krvscan"
echo "RPGPGM.DAT: $(wc -l <RPGPGM.DAT) lines"
measure "sed -n p" "$lines" sh -c 'sed -n p SOURCE.DAT >SED.OUT'

big=$((lines * 10))
library
python3 "$gen" source "$big" >SOURCE.DAT
echo "SOURCE.DAT: $big lines, $(stat -c %s SOURCE.DAT) bytes"
measure "krvscan" "$big" "$bin/krvscan"
