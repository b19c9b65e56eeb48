#!/usr/bin/env bash
# Member library benchmark: builds keyed_bench (Release, -DKRV_BENCH=ON) and
# runs it in a scratch directory for each insertion order.
#   bench/keyed.sh [members] [lookups]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-bench
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DKRV_BENCH=ON -DKRV_TESTS=OFF >/dev/null
cmake --build "$dir" -j 4 --target keyed_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for order in mostly sorted random; do
  echo "== order: $order"
  (cd "$work" && "$OLDPWD/$dir/bin/keyed_bench" "${1:-100000}" "${2:-100000}" "$order")
done
