#!/usr/bin/env bash
# Loader benchmark: copyexs of MEMBERS members of 10 lines (100,000: a
# library of 1,000,000 records), then copyex updates of that library:
# the same input again (every record rewritten with what it holds), every
# line changed (the whole data file goes through the journal), and 10% new
# members added between the old ones. Each update starts from the library
# copyexs made; the copy is not timed. Prints seconds, records per second
# and peak memory (kB).
#   bench/loaders.sh [build-dir] [members]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
members=${2:-100000}
gen=$(pwd)/bench/gen_copyin.py
bench_build "$build" copyex copyexs
bench_workdir
records=$((members * 10))

python3 "$gen" "$members" 10 >COPYIN.same
sed 's/ADD/SUB/' COPYIN.same >COPYIN.changed
python3 - "$members" >COPYIN.added <<'PY'
import sys
out = sys.stdout.buffer
for m in range(0, int(sys.argv[1]), 10):
    name = f"M{m:07d}A"
    rows = [f"    +  {name} MACRO"] + [
        f"     C           FLD{i:02d}     ADD  &1        RESULT  72" for i in range(1, 10)]
    out.write(("\r\n".join(rows) + "\r\n").encode())
PY
cp COPYIN.same COPYIN.DAT
measure "copyexs (new library)" "$records" "$bin/copyexs"
mkdir built
cp COPYO.DBF COPYO.NDX built/
for input in same changed added; do
  cp built/COPYO.DBF built/COPYO.NDX .
  cp "COPYIN.$input" COPYIN.DAT
  measure "copyex ($input)" "$(($(wc -l <COPYIN.DAT)))" "$bin/copyex"
done
