# The start that the scripts running programs in a scratch folder share:
# `build` is the build folder given as the script's first argument, the
# script works in a new folder of its own that goes away at its end, and
# `fail` reports a failure and counts it in `fails`.
# Sourced with `. "$(dirname "$0")/lib/scratch.sh"`, after `set -euo pipefail`.
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}
