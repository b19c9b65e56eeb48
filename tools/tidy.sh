#!/usr/bin/env bash
# Runs the checks of .clang-tidy over every C++ source of a build directory
# (its compile_commands.json); fails on any finding.
#   tools/tidy.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" >/dev/null
jobs=$(nproc 2>/dev/null || echo 4)
status=0
# Options only the compiler knows (-Wno-restrict) are no finding.
out=$(run-clang-tidy -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-unknown-warning-option 2>&1) || status=$?
printf '%s\n' "$out" | grep -E -A3 '(warning|error):' || true
[ $status = 0 ] && echo "clang-tidy: no findings"
exit $status
