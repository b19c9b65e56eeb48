#!/usr/bin/env bash
# Pass-through benchmark: krvscan over a generated SOURCE.DAT of ordinary
# RPG II lines, beside sed -n p and cat on the same bytes; copyexs loading
# 100,000 members of 10 lines. Prints seconds and peak memory (kB) of each.
#   bench/passthrough.sh [build-dir] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
lines=${2:-1000000}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRV_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target krvscan copyexs >/dev/null
bin=$(pwd)/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

measure() {  # label, command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>&1 </dev/null || true
  read -r secs peak <time.txt
  printf '%-28s %8s s %8s kB peak\n' "$label" "$secs" "$peak"
}

python3 "$OLDPWD/bench/gen_copyin.py" 0 1 >COPYIN.DAT
"$bin/copyexs" </dev/null >/dev/null
mv COPYO.DBF MACROS.DBF
mv COPYO.NDX MACROS.NDX
python3 "$OLDPWD/bench/gen_source.py" "$lines" plain >SOURCE.DAT
echo "SOURCE.DAT: $lines lines, $(stat -c %s SOURCE.DAT) bytes"
measure "krvscan" "$bin/krvscan"
measure "sed -n p" sh -c 'sed -n p SOURCE.DAT >SED.OUT'
measure "cat" sh -c 'cat SOURCE.DAT >CAT.OUT'

python3 "$OLDPWD/bench/gen_copyin.py" 100000 10 >COPYIN.DAT
echo "COPYIN.DAT: 100000 members of 10 lines, $(stat -c %s COPYIN.DAT) bytes"
measure "copyexs" "$bin/copyexs"
ls -l COPYO.DBF COPYO.NDX | awk '{print $5, $9}'
