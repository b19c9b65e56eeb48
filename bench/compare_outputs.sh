#!/usr/bin/env bash
# Runs two builds of krvscan and krvlogic on the large generated inputs and
# compares every byte they write: RPGPGM.DAT, OUTPUT.DAT, the member library
# and the console; and of krv FILE on each input, the output, the kept
# intermediate, the report on standard error and the exit status. A change
# that is meant to make the passes or krv faster must leave all of them the
# same.
#   bench/compare_outputs.sh OLD-BIN-DIR NEW-BIN-DIR [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
lines=${3:-1000000}
src=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run BIN-DIR DIR: krvscan then krvlogic in DIR, the console kept.
run() {
  (cd "$2" && "$1/krvscan" </dev/null >SCAN.OUT && "$1/krvlogic" </dev/null >LOGIC.OUT)
}

# binOf old|new: that build's program folder.
binOf() { if [ "$1" = new ]; then echo "$new"; else echo "$old"; fi; }

# same LABEL FILE...: each file the same in both builds' folders; names the
# ones that differ.
same() {
  local label=$1 f differ=0
  shift
  for f in "$@"; do
    if ! cmp -s "$work/old/$f" "$work/new/$f"; then
      echo "$label $f differs"
      differ=1
    fi
  done
  return $differ
}

# krvfile NAME: krv -k FILE of both builds on the SOURCE.DAT of $work/input
# as PROG.krv, with the library each build's copyexs loaded in compare.
krvfile() {
  local name=$1 failed=0
  for side in old new; do
    local bin
    bin=$(binOf "$side")
    [ -x "$bin/krv" ] || return 0
    cp "$work/input/SOURCE.DAT" "$work/$side/PROG.krv"
    (cd "$work/$side" && { "$bin/krv" -k -o PROG.out PROG.krv </dev/null >KRV.OUT 2>KRV.ERR || echo "exit $?" >>KRV.OUT; })
  done
  same "$name: krv's" PROG.out PROG.rpgpgm KRV.OUT KRV.ERR || failed=1
  [ $failed = 0 ] && echo "$name: krv FILE the same ($(wc -l <"$work/new/KRV.ERR") lines of report," \
    "exit status $(sed -n 's/^exit //p' "$work/new/KRV.OUT" | grep . || echo 0))"
  return $failed
}

# case NAME: SOURCE.DAT and COPYIN.DAT of $work/input are translated by both
# builds, each from a library loaded by its own copyexs.
compare() {
  local name=$1 failed=0
  for side in old new; do
    local bin
    bin=$(binOf "$side")
    rm -rf "$work/$side"
    cp -r "$work/input" "$work/$side"
    (cd "$work/$side" && "$bin/copyexs" </dev/null >COPY.OUT && mv COPYO.DBF MACROS.DBF &&
      mv COPYO.NDX MACROS.NDX)
    run "$bin" "$work/$side"
  done
  same "$name:" RPGPGM.DAT OUTPUT.DAT MACROS.DBF MACROS.NDX SCAN.OUT LOGIC.OUT COPY.OUT || failed=1
  [ $failed = 0 ] && echo "$name: the same ($(wc -c <"$work/new/RPGPGM.DAT") bytes of RPGPGM.DAT," \
    "$(wc -c <"$work/new/OUTPUT.DAT") of OUTPUT.DAT)"
  krvfile "$name" || failed=1
  return $failed
}

status=0
mkdir -p "$work/input"
cd "$work/input"
: >COPYIN.DAT
python3 "$src/bench/gen_structured.py" "$lines" krv >SOURCE.DAT
# A table section at the end, with records longer than 80 positions.
printf '**\r\n' >>SOURCE.DAT
for i in $(seq 100); do printf '%0200d TABLE %d\r\n' "$i" "$i" >>SOURCE.DAT; done
compare structured || status=1
python3 "$src/bench/gen_source.py" "$lines" mixed >SOURCE.DAT
compare mixed || status=1
python3 "$src/bench/gen_source.py" "$lines" plain >SOURCE.DAT
compare plain || status=1
# Tabs in every other line, at every column a tab can stand in.
python3 - "$lines" >SOURCE.DAT <<'PY'
import sys
n = int(sys.argv[1])
rows = []
for i in range(n):
    if i % 2:
        rows.append("     C" + "\t" * (i % 4) + "ADD\t1\tN" + "\t" * (i % 11) + "X" * (i % 7))
    else:
        rows.append("    +C\tIF A EQ B" if i % 4 == 0 else "    +C ENDIF")
sys.stdout.write("\r\n".join(rows) + "\r\n")
PY
compare tabs || status=1
python3 "$src/bench/gen_members.py" copyin >COPYIN.DAT
python3 "$src/bench/gen_members.py" source "$lines" >SOURCE.DAT
compare members || status=1
# Phase two alone on its own generated intermediate program.
for side in old new; do
  bin=$old
  [ "$side" = new ] && bin=$new
  rm -rf "$work/$side" && mkdir "$work/$side"
  python3 "$src/bench/gen_rpgpgm.py" "$lines" >"$work/$side/RPGPGM.DAT"
  (cd "$work/$side" && "$bin/krvlogic" </dev/null >LOGIC.OUT)
done
for f in OUTPUT.DAT LOGIC.OUT; do
  cmp -s "$work/old/$f" "$work/new/$f" || { echo "rpgpgm: $f differs"; status=1; }
done
[ $status = 0 ] && echo "rpgpgm: the same"
exit $status
