#!/usr/bin/env bash
# Builds KRV and translates the shipped example: the member library is loaded
# from examples/COPYIN.DAT with copyexs, renamed to MACROS, and both passes
# run on examples/SOURCE.DAT in out/example/ by krv (RPGPGM.DAT, then
# OUTPUT.DAT).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
./tools/setup.sh build
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
cmake -S . -B "$dir" "${gen[@]}" -DKRV_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"
bin=$(pwd)/$dir/bin
rm -rf out/example && mkdir -p out/example
cp examples/COPYIN.DAT examples/SOURCE.DAT out/example/
cd out/example
"$bin/copyexs" </dev/null
mv COPYO.DBF MACROS.DBF
mv COPYO.NDX MACROS.NDX
"$bin/krv" </dev/null || echo "krv ended with exit status $?"
echo
echo "out/example now holds:"
ls -l
