#!/bin/sh
# Every man page renders without a warning, and every program the build
# makes has a page of section 1 (the language has its page of section 7).
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
if ! command -v man >/dev/null 2>&1 || ! command -v groff >/dev/null 2>&1; then
  echo "SKIP: man or groff is not installed (tools/setup.sh test installs man-db and groff-base)"
  exit 0
fi
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

for page in "$src"/docs/man/*.[17]; do
  MANWIDTH=80 man --warnings=all -l "$page" >"$t/out" 2>"$t/err"
  [ -s "$t/err" ] && fail "$(basename "$page"): $(cat "$t/err")"
  grep -q '^NAME' "$t/out" || fail "$(basename "$page"): no NAME section"
done
[ -f "$src/docs/man/krv.7" ] || fail "no page of the language (krv.7)"

for prog in krvscan krvlogic krv copyex copyexs WHAT viewer; do
  [ -x "$build/bin/$prog" ] || continue
  [ -f "$src/docs/man/$prog.1" ] || fail "$prog has no man page"
done

[ "$failures" -eq 0 ] || exit 1
echo "man pages: all render without warnings"
