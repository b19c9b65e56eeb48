#!/usr/bin/env bash
# krv against the passes it runs:
# - directory mode leaves RPGPGM.DAT, OUTPUT.DAT and the console exactly as
#   krvscan followed by krvlogic do, on every golden case with a SOURCE.DAT
#   and on the shipped example; where phase one cannot complete, krv exits 2
#   and leaves OUTPUT.DAT as it was;
# - 1,000 programs translated side by side (-j 8) give the outputs that one
#   at a time gives, each program's own macro definitions serving it alone,
#   and the shared library unchanged;
# - a program of 1,200 IFs at one level, whose labels wrap after 999, gets
#   the label check's errors at the lines worked out below;
# - an error on line 10,003 is reported there;
# - a stop signal leaves no half-written file.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
bin=$build/bin
export SOURCE_DATE_EPOCH=1700000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

prepare() {  # the case's files, and MACROS loaded from its COPYIN.DAT
  local from=$1 to=$2
  mkdir -p "$to"
  find "$from" -maxdepth 1 -type f ! -name cmd -exec cp {} "$to/" \;
  if [ -f "$to/COPYIN.DAT" ] && [ ! -f "$to/MACROS.DBF" ]; then
    (cd "$to" && "$bin/copyexs" </dev/null >/dev/null && mv COPYO.DBF MACROS.DBF && mv COPYO.NDX MACROS.NDX)
  fi
}

checked=0
for dir in "$src"/tests/cases/*/ "$src"/examples/ "$src"/examples/*/; do
  [ -f "$dir/SOURCE.DAT" ] || continue
  name=$(basename "$dir")
  prepare "$dir" "$work/passes/$name"
  prepare "$dir" "$work/krv/$name"
  (cd "$work/passes/$name" && { "$bin/krvscan"; "$bin/krvlogic"; } </dev/null >console)
  before=$(cd "$work/krv/$name" && { cat OUTPUT.DAT 2>/dev/null || echo none; } | od -c)
  rc=0
  (cd "$work/krv/$name" && "$bin/krv" </dev/null >console 2>diagnostics) || rc=$?
  a=$work/passes/$name b=$work/krv/$name
  if [ "$rc" -eq 2 ]; then
    # Phase one did not complete: its own files as krvscan left them, and
    # phase two never ran.
    for f in RPGPGM.DAT; do
      if [ -e "$a/$f" ] && ! cmp -s "$a/$f" "$b/$f"; then echo "FAIL $name: $f differs"; fail=1; fi
    done
    after=$(cd "$b" && { cat OUTPUT.DAT 2>/dev/null || echo none; } | od -c)
    [ "$before" = "$after" ] || { echo "FAIL $name: OUTPUT.DAT changed after a failed phase one"; fail=1; }
    [ -s "$b/diagnostics" ] || { echo "FAIL $name: exit 2 without a message"; fail=1; }
  else
    for f in RPGPGM.DAT OUTPUT.DAT console; do
      cmp -s "$a/$f" "$b/$f" || { echo "FAIL $name: $f differs from krvscan and krvlogic"; fail=1; }
    done
  fi
  checked=$((checked + 1))
done
echo "directory mode: $checked programs checked"

# --- side by side
mkdir -p "$work/many" && cd "$work/many"
printf '    +  SHARED  MACRO\r\n     C                     Z-ADD0         LIBVAL  30\r\n' >COPYIN.DAT
"$bin/copyexs" </dev/null >/dev/null
mv COPYO.DBF LIB.DBF && mv COPYO.NDX LIB.NDX
cp LIB.DBF LIB.DBF.before && cp LIB.NDX LIB.NDX.before
python3 "$src/bench/gen_source.py" 30000 mixed >all.txt
split -l 30 -a 3 -d all.txt part.
for i in $(seq 0 999); do
  p=$(printf '%03d' "$i")
  {
    if [ $((i % 10)) -eq 0 ]; then
      # A definition of its own that overrides the library's member.
      printf '    +C SHARED MACRO\n     C                     Z-ADD%-9s OWN%03d  30\n    +C MEND\n' "$i" "$i"
    fi
    cat "part.$p"
    printf '    +C SHARED\n'
  } >"prog$p.krv"
done
rm part.* all.txt
rc=0
"$bin/krv" -j 8 -L LIB prog*.krv 2>side.txt || rc=$?
[ "$rc" -le 1 ] || { echo "FAIL -j: exit $rc"; cat side.txt; fail=1; }
mkdir side && mv prog*.out side/
"$bin/krv" -j 1 -L LIB prog*.krv 2>single.txt || true
mkdir single && mv prog*.out single/
for p in prog000 prog001 prog500 prog999; do  # separate runs, one program each
  "$bin/krv" -L LIB "$p.krv" 2>/dev/null || true
  cmp -s "$p.out" "single/$p.out" || { echo "FAIL: $p alone differs from -j 1"; fail=1; }
done
diff -r side single >/dev/null || { echo "FAIL: -j 8 and -j 1 outputs differ"; fail=1; }
diff <(grep -v ' seconds$' side.txt) <(grep -v ' seconds$' single.txt) >/dev/null ||
  { echo "FAIL: -j 8 and -j 1 diagnostics differ"; fail=1; }
grep -q 'Z-ADD0         LIBVAL' single/prog001.out || { echo "FAIL: prog001 lost the library member"; fail=1; }
grep -q 'Z-ADD500       OWN500' single/prog500.out || { echo "FAIL: prog500 lost its own definition"; fail=1; }
if grep -q 'OWN' single/prog501.out; then echo "FAIL: prog501 saw another program's definition"; fail=1; fi
cmp -s LIB.DBF LIB.DBF.before && cmp -s LIB.NDX LIB.NDX.before || { echo "FAIL: the library changed"; fail=1; }
tail -1 side.txt | grep -q '^krv: 1000 programs, ' || { echo "FAIL: no summary line"; fail=1; }
echo "side by side: 1000 programs checked"

# --- label wrap
mkdir -p "$work/labels" && cd "$work/labels"
{
  printf '     H\n'
  for k in $(seq 1 1200); do
    printf '    +C IF A EQ B\n     C                     ADD  1         X\n    +C ENDIF\n'
  done
} >wrap.krv
# IF number k (its line 3k-1, its ENDIF on line 3k+1) makes labels number
# 2k-1 (its end, never used) and 2k (the branch its GOTO skips to, TAGged by
# the ENDIF), both modulo 1000. So IF k and IF k+500 share their branch
# label: from IF 501 on every TAG defines a label a second (or third) time,
# and every GOTO names a label defined more than once.
awk 'BEGIN {
  for (k = 1; k <= 1200; k++) {
    line[3 * k - 1] = line[3 * k - 1] sprintf("wrap.krv:%d: error 303: GOTO to a label that is defined more than once: #I2%03d\n", 3 * k - 1, (2 * k) % 1000)
    if (k > 500) {
      first = k - 500 * int((k - 1) / 500)
      line[3 * k + 1] = line[3 * k + 1] sprintf("wrap.krv:%d: error 302: label defined more than once: #I2%03d\n", 3 * k + 1, (2 * k) % 1000) sprintf("wrap.krv:%d: note: #I2%03d is first defined here\n", 3 * first + 1, (2 * k) % 1000)
    }
  }
  for (n = 1; n <= 3601; n++) if (n in line) printf "%s", line[n]
}' >expected.txt
rc=0
"$bin/krv" wrap.krv 2>got.txt || rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL label wrap: exit $rc"; fail=1; }
diff expected.txt got.txt >/dev/null || { echo "FAIL label wrap: diagnostics differ"; diff expected.txt got.txt | head; fail=1; }
echo "label wrap checked"

# --- lines beyond 9999, where positions 1-4 and phase one's counter wrap
{
  printf '     H\n'
  for k in $(seq 2 10002); do printf '     C* comment %d\n' "$k"; done
  printf '    +C NOSUCH\n     C* last\n'
} >long.krv
rc=0
"$bin/krv" long.krv 2>got.txt || rc=$?
echo "long.krv:10003: error 116: no block statement, operation or directive, and no member of that name" >expected.txt
[ "$rc" -eq 1 ] && diff expected.txt got.txt >/dev/null || { echo "FAIL: an error on line 10003"; cat got.txt; fail=1; }
echo "long program checked"

# --- a stop signal while a translation runs: exit 128 + 15, and stop.out
# either as it was or, when the translation was done before the signal came,
# complete; never a half-written file, and no new file left beside it
mkdir -p "$work/stop" && cd "$work/stop"
python3 "$src/bench/gen_source.py" 1000000 plain >stop.krv
"$bin/krv" -o whole.out stop.krv
printf 'earlier\r\n' >stop.out
"$bin/krv" stop.krv 2>/dev/null &
pid=$!
sleep 0.2
kill -TERM "$pid" 2>/dev/null || true
rc=0
wait "$pid" || rc=$?
if [ "$rc" -eq 143 ]; then
  if [ "$(cat stop.out)" = "$(printf 'earlier\r')" ]; then
    echo "stop signal checked"
  elif cmp -s stop.out whole.out; then
    echo "stop signal: the translation was complete before the signal came"
  else
    echo "FAIL: a stopped run left stop.out half written"
    fail=1
  fi
else
  echo "stop signal: the translation ended first (exit $rc)"
fi
if ls -A | grep -q 'krv-'; then echo "FAIL: a new file was left behind"; ls -A; fail=1; fi
exit $fail
