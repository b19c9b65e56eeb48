#!/usr/bin/env bash
# krv under a tight limit on memory: wherever the limit makes it fail
# (a thread that cannot be started, memory that cannot be had), krv says
# why, naming the FILE, and ends with exit status 2; it is never stopped by
# an abort, and it leaves no half-written or temporary file. The earlier
# output stays as it was.
#   krv_limits.sh BUILD-DIR
set -euo pipefail
. "$(dirname "$0")/lib/scratch.sh"
if grep -qa -e __asan_init -e __tsan_init "$build/bin/krv"; then
  echo "SKIP: a sanitizer build needs more address space than any limit here leaves"
  exit 0
fi
python3 - <<'PY'
def calc(f1, op, f2, result, length=""):
    return f"     C           {f1:<10}{op:<5}{f2:<10}{result:<6}{length:>3}"
lines = ["     H"]
for n in range(400):
    lines += ["    +  IF A EQ B", calc("N", "ADD", "1", "N", "50"),
              "    +  ELSE", calc("N", "SUB", "1", "N"), "    +  ENDIF"]
open("prog.krv", "w").write("\n".join(lines) + "\n")
PY
printf 'EARLIER\r\n' >prog.out
cp prog.out earlier.out
"$build/bin/krv" -o want.out prog.krv 2>/dev/null || fail "the program does not translate cleanly"
clean=0
for kb in 8000 12000 16000 20000 25000 30000 40000 60000 100000 200000; do
  rc=0
  (ulimit -v "$kb" && exec "$build/bin/krv" prog.krv) 2>err.txt || rc=$?
  if [ "$rc" -ge 128 ]; then
    fail "limit $kb kB: stopped with status $rc: $(head -c 200 err.txt)"
  elif [ "$rc" -eq 2 ]; then
    grep -q '^krv: prog.krv: ' err.txt || fail "limit $kb kB: exit 2 without the FILE's reason: $(head -c 200 err.txt)"
    cmp -s prog.out earlier.out || fail "limit $kb kB: the earlier output was changed"
  else
    clean=$((clean + 1))
    cmp -s prog.out want.out || fail "limit $kb kB: exit $rc but not the translation"
    cp earlier.out prog.out
  fi
  leftover=$(find . -name '.*krv-*' | head -1)
  [ -z "$leftover" ] || fail "limit $kb kB: left $leftover"
done
[ "$clean" -gt 0 ] || fail "no limit was wide enough for a translation"
[ "$fails" -eq 0 ] || exit 1
echo "krv under memory limits: a reason and exit 2, or the translation; never an abort"
