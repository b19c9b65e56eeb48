#!/usr/bin/env bash
# Phase-one benchmark: krvscan over a generated SOURCE.DAT with about one
# statement line in three (free-form operations, structured statements,
# directives), beside sed -n p on the same bytes. Prints seconds, lines per
# second and peak memory (kB) of each; then the peak memory of krvscan on a
# source ten times the size, which must stay the same.
#   bench/scan_mixed.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
lines=${2:-1000000}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRV_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target krvscan copyexs >/dev/null
bin=$(cd "$build" && pwd)/bin
gen=$(pwd)/bench/gen_source.py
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

: >COPYIN.DAT
"$bin/copyexs" </dev/null >/dev/null
mv COPYO.DBF MACROS.DBF
mv COPYO.NDX MACROS.NDX

python3 "$gen" "$lines" mixed >SOURCE.DAT
echo "SOURCE.DAT: $lines lines, $(stat -c %s SOURCE.DAT) bytes, $(grep -c '^    +' SOURCE.DAT) statement lines"
measure "krvscan" "$lines" "$bin/krvscan"
measure "sed -n p" "$lines" sh -c 'sed -n p SOURCE.DAT >SED.OUT'

big=$((lines * 10))
python3 "$gen" "$big" mixed >SOURCE.DAT
echo "SOURCE.DAT: $big lines, $(stat -c %s SOURCE.DAT) bytes"
measure "krvscan" "$big" "$bin/krvscan"
