#!/usr/bin/env bash
# Phase two benchmark: krvlogic over a generated RPGPGM.DAT of nested blocks
# of every family and ordinary lines, beside sed -n p and cat on the same
# bytes. Prints seconds, peak memory (kB) and records per second.
#   bench/logic.sh [build-dir] [records]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
records=${2:-1000000}
gen=$(pwd)/bench/gen_rpgpgm.py
bench_build "$build" krvlogic
bench_workdir
python3 "$gen" "$records" >RPGPGM.DAT
count=$(tr -cd '\n' <RPGPGM.DAT | wc -c)

echo "RPGPGM.DAT: $count records, $(wc -c <RPGPGM.DAT) bytes"
measure "cat" "$count" cat RPGPGM.DAT
measure "sed -n p" "$count" sed -n p RPGPGM.DAT
measure "krvlogic" "$count" "$bin/krvlogic"
echo "OUTPUT.DAT: $(tr -cd '\n' <OUTPUT.DAT | wc -c) lines"
