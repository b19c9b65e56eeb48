#!/usr/bin/env bash
# Member benchmark: krvscan over a generated SOURCE.DAT with a macro call in
# every tenth line (five member lines each, one of them a nested call) and a
# macro definition every 1000 lines, beside sed -n p on the same bytes.
# Prints seconds, SOURCE.DAT lines per second and peak memory (kB); then the
# peak memory on a source ten times the size, which must stay the same.
#   bench/scan_members.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
lines=${2:-1000000}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRV_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target krvscan copyexs >/dev/null
bin=$(cd "$build" && pwd)/bin
gen=$(pwd)/bench/gen_members.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

measure() {  # label, line count, command...
  local label=$1 count=$2
  shift 2
  /usr/bin/time -v -o time.txt "$@" >/dev/null 2>&1 </dev/null || true
  local secs peak
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' time.txt)
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' time.txt)
  printf '%-24s %8.2f s %12.0f lines/s %8s kB peak\n' "$label" "$secs" \
    "$(awk -v n="$count" -v s="$secs" 'BEGIN { print (s > 0 ? n / s : 0) }')" "$peak"
}

library() {
  python3 "$gen" copyin >COPYIN.DAT
  "$bin/copyexs" </dev/null >/dev/null
  mv COPYO.DBF MACROS.DBF
  mv COPYO.NDX MACROS.NDX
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
