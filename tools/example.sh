#!/usr/bin/env bash
# Builds KRV and translates the shipped examples: for each, the member
# library is loaded from its COPYIN.DAT with copyexs and renamed to MACROS,
# and krv runs both passes on its SOURCE.DAT in a scratch directory:
#   examples/SOURCE.DAT         -> out/example/OUTPUT.DAT
#   examples/blocks/SOURCE.DAT  -> out/example-blocks/OUTPUT.DAT
# Then it shows where each translation is and its first lines.
#   tools/example.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
./tools/setup.sh build
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
cmake -S . -B "$dir" "${gen[@]}" -DKRV_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target krv copyexs
bin=$(cd "$dir" && pwd)/bin  # the build directory may be given absolute or relative
mkdir -p out

translate() { # example directory, scratch directory
  rm -rf "$2" && mkdir -p "$2"
  cp "$1/COPYIN.DAT" "$1/SOURCE.DAT" "$2/"
  (
    cd "$2"
    "$bin/copyexs" </dev/null
    mv COPYO.DBF MACROS.DBF
    mv COPYO.NDX MACROS.NDX
    "$bin/krv" </dev/null
  ) >"$2/console.log"
  echo
  echo "$1/SOURCE.DAT is translated: $2/OUTPUT.DAT ($(wc -l <"$2/OUTPUT.DAT") lines; console in $2/console.log)."
  echo "Its first lines:"
  head -n 12 "$2/OUTPUT.DAT" | tr -d '\r'
}

translate examples out/example
translate examples/blocks out/example-blocks
