#!/usr/bin/env bash
# Phase two benchmark: krvlogic over a generated RPGPGM.DAT of nested blocks
# of every family and ordinary lines, beside sed -n p and cat on the same
# bytes. Prints seconds, peak memory (kB) and records per second.
#   bench/logic.sh [build-dir] [records]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
records=${2:-1000000}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRV_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target krvlogic >/dev/null
bin=$(pwd)/$build/bin
gen=$(pwd)/bench/gen_rpgpgm.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$gen" "$records" >RPGPGM.DAT
count=$(tr -cd '\n' <RPGPGM.DAT | wc -c)

measure() {  # label, command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>&1 </dev/null || true
  read -r secs peak <time.txt
  local rate
  rate=$(awk -v n="$count" -v s="$secs" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }')
  printf '%-24s %8s s %8s kB peak %12s records/s\n' "$label" "$secs" "$peak" "$rate"
}

echo "RPGPGM.DAT: $count records, $(wc -c <RPGPGM.DAT) bytes"
measure "cat" cat RPGPGM.DAT
measure "sed -n p" sed -n p RPGPGM.DAT
measure "krvlogic" "$bin/krvlogic"
echo "OUTPUT.DAT: $(tr -cd '\n' <OUTPUT.DAT | wc -c) lines"
