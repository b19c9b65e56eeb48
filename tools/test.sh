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
rc=0
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600 || rc=$?
# ctest lists a skipped test without its reason; say why each was skipped
# (a unit test's GTEST_SKIP message, a script's "SKIP:" line).
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     skipnext { print "skipped: " name ": " $0; skipnext = 0; next }
     /: Skipped$/ { skipnext = 1 }
     /^SKIP/ { print "skipped: " name ": " $0 }' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null || true
exit "$rc"
