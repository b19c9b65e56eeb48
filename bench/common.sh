# Shared by the benchmark scripts (sourced, not run):
#   bench_build BUILD-DIR TARGET...  builds the targets in Release, sets $bin
#   bench_workdir                    makes a scratch directory, removed at exit, and enters it
#   measure LABEL COUNT COMMAND...   runs COMMAND once with empty input and prints its
#                                    seconds, COUNT per second and peak memory (kB)
#   bench_need_ratfor                installs ratfor where it is missing
#   median                           the median of the numbers on standard input, one a line
bench_build() {
  local build=$1
  shift
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRV_TESTS=OFF >/dev/null
  cmake --build "$build" -j 4 --target "$@" >/dev/null
  bin=$(cd "$build" && pwd)/bin
}

bench_workdir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

measure() {
  local label=$1 count=$2
  shift 2
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>&1 </dev/null || true
  local secs peak
  read -r secs peak <time.txt
  printf '%-24s %8s s %12s /s %8s kB peak\n' "$label" "$secs" \
    "$(awk -v n="$count" -v s="$secs" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }')" "$peak"
}

# Loads COPYIN.DAT of the scratch directory with copyexs and makes it krvscan's MACROS.
bench_macros() {
  "$bin/copyexs" </dev/null >/dev/null
  mv COPYO.DBF MACROS.DBF
  mv COPYO.NDX MACROS.NDX
}

bench_need_ratfor() {
  command -v ratfor >/dev/null 2>&1 || ./tools/setup.sh bench
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
