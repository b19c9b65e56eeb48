#!/bin/sh
# --help and --version on every program, and the usage error of the programs
# that take no arguments: exit code 2, the usage line on standard error, and
# not one file of the directory created, changed or removed.
# Arguments: build directory, source directory.
set -u
bin=$(cd "$1" && pwd)/bin
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# A directory holding every fixed file the programs read or write.
mkdir "$t/w" && cd "$t/w" || exit 1
for f in SOURCE.DAT RPGPGM.DAT OUTPUT.DAT COPYIN.DAT MACROS.DBF MACROS.NDX COPYO.DBF COPYO.NDX; do
  printf 'old %s\r\n' "$f" >"$f"
done
before=$(ls -lA --time-style=full-iso; cat ./*)

for prog in krvscan krvlogic copyex copyexs; do
  for args in "myprog.rpg" "--help extra" "-h" "--verbose" "--" "''"; do
    eval "set -- $args"
    "$bin/$prog" "$@" </dev/null >"$t/out" 2>"$t/err"
    rc=$?
    [ "$rc" -eq 2 ] || fail "$prog $args: exit code $rc, not 2"
    [ -s "$t/out" ] && fail "$prog $args: wrote to standard output"
    grep -q "^usage: $prog \[--help | --version\]\$" "$t/err" || fail "$prog $args: no usage line on standard error"
    rm -f "$t/out" "$t/err"
  done
  "$bin/$prog" --help </dev/null >"$t/out" 2>"$t/err"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$prog --help: exit code $rc"
  head -n 1 "$t/out" | grep -q "^usage: $prog " || fail "$prog --help: no usage line"
  [ -s "$t/err" ] && fail "$prog --help: wrote to standard error"
  rm -f "$t/out" "$t/err"
done

for prog in krvscan krvlogic copyex copyexs WHAT viewer krv; do
  [ -x "$bin/$prog" ] || continue
  out=$("$bin/$prog" --version </dev/null)
  rc=$?
  [ "$rc" -eq 0 ] || fail "$prog --version: exit code $rc"
  echo "$out" | grep -Eq "^$prog \(KRV\) [0-9]+\.[0-9]+\.[0-9]+\$" || fail "$prog --version: printed [$out]"
done

out=$("$bin/viewer" --help </dev/null)
[ $? -eq 0 ] || fail "viewer --help: exit code not 0"
echo "$out" | head -n 1 | grep -q '^usage: viewer ' || fail "viewer --help: no usage line"

after=$(ls -lA --time-style=full-iso; cat ./*)
[ "$before" = "$after" ] || fail "the directory changed"

[ "$failures" -eq 0 ] || exit 1
echo "options: all programs answer --help and --version; bad arguments touch nothing"
