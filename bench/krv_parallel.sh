#!/usr/bin/env bash
# krv over many programs: 1,000 generated programs (about one statement line
# in three, 300 lines each by default) translated by one `krv -j` run with
# every processor, by one `krv -j 1` run, and by one krv process per program,
# as a make without -j would run it. Prints seconds, programs per second and
# peak memory (kB) of each (the single runs three times), and checks that all
# three ways give the same outputs.
#   bench/krv_parallel.sh [build-dir] [programs] [lines-per-program]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build=${1:-build-release}
programs=${2:-1000}
lines=${3:-300}
gen=$(pwd)/bench/gen_source.py
bench_build "$build" krv
bench_workdir

python3 "$gen" $((programs * lines)) mixed >all.txt
split -l "$lines" -a 5 -d all.txt prog.
for f in prog.*; do mv "$f" "$f.krv"; done
rm all.txt
echo "$programs programs of $lines lines, $(nproc) processors"

collect() {  # moves the outputs into a directory of their own
  mkdir "$1"
  mv prog.*.out "$1/"
}
# The generated programs call members that no library holds, so krv ends
# with exit status 1; the shell around it ends with 0 for the measurement.
# Three runs each of the two single krv runs, into a fresh directory each
# time; quote the fastest, the others show the machine's noise.
for run in 1 2 3; do
  measure "krv -j $(nproc)" "$programs" sh -c '"$0" prog.*.krv 2>/dev/null; true' "$bin/krv"
  collect "side$run"
done
for run in 1 2 3; do
  measure "krv -j 1" "$programs" sh -c '"$0" -j 1 prog.*.krv 2>/dev/null; true' "$bin/krv"
  collect "serial$run"
done
measure "krv per program" "$programs" sh -c 'for f in prog.*.krv; do "$0" "$f" 2>/dev/null; done; true' "$bin/krv"
collect each
diff -r side1 serial1 >/dev/null && diff -r side1 each >/dev/null && echo "outputs: the same all three ways"
