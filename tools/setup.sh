#!/usr/bin/env bash
# Installs the Debian packages KRV needs that this machine lacks:
#   tools/setup.sh build   compiler and CMake (enough to build and run the programs)
#   tools/setup.sh test    also GoogleTest and the tools the test suite drives
#   tools/setup.sh ci      also clang-format, clang-tidy, Google Benchmark and the package tools
#   tools/setup.sh bench   the build packages and ratfor, the peer that bench/structured.sh times
# Runs apt-get as root, through sudo otherwise; prints what is missing when
# neither is possible.
set -euo pipefail
level=${1:-test}
pkgs=(cmake g++ ninja-build)
if [ "$level" = test ] || [ "$level" = ci ]; then
  pkgs+=(libgtest-dev libgmock-dev googletest libdbd-xbase-perl python3-dbfread python3-dbf tmux dash man-db groff-base)
fi
if [ "$level" = ci ]; then
  pkgs+=(clang-format clang-tidy libbenchmark-dev dpkg-dev util-linux)
fi
if [ "$level" = bench ]; then
  pkgs+=(ratfor)
fi
need=()
for pkg in "${pkgs[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
if ! command -v apt-get >/dev/null 2>&1; then
  echo "KRV needs these packages (or their equivalents): ${need[*]}" >&2
  exit 1
fi
run=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    run=(sudo)
  else
    echo "KRV needs these packages; install them as root: apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq || true
"${run[@]}" apt-get install -y -qq "${need[@]}"
