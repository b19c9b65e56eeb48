#!/usr/bin/env bash
# Builds KRV and runs every test: ./tools/test.sh [build-directory]
# KRV_SANITIZE=ON builds with the address and undefined-behaviour sanitizers;
# KRV_WERROR=ON turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
./tools/setup.sh test
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
cmake -S . -B "$dir" "${gen[@]}" -DKRV_TESTS=ON -DKRV_WERROR="${KRV_WERROR:-OFF}" -DKRV_SANITIZE="${KRV_SANITIZE:-OFF}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
