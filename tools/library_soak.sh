#!/usr/bin/env bash
# The member library crash test at length: many more SIGKILLs at random
# instants than the suite runs, with a seed of its own each time.
#   tools/library_soak.sh [build-dir] [kills per program]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target copyex copyexs krvscan >/dev/null
KRV_CRASH_ROUNDS=${2:-400} KRV_CRASH_SEED=${KRV_CRASH_SEED:-$RANDOM} \
  bash tests/scripts/library_crash.sh "$build"
