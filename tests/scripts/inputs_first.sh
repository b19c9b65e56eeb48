#!/usr/bin/env bash
# Every program checks its inputs before it creates or empties an output: a
# directory (or a pipe) where an input should be stops the run with the
# input's halt, and every earlier output is left byte for byte as it was.
#   inputs_first.sh BUILD-DIR
set -euo pipefail
. "$(dirname "$0")/lib/scratch.sh"
printf '    +  PAYCALC MACRO\r\n     C  LINE\r\n' >COPYIN.DAT
"$build/bin/copyexs" </dev/null >/dev/null
mkdir lib
cp COPYO.DBF COPYO.NDX lib/
printf 'EARLIER RPGPGM\r\n\032' >RPGPGM.DAT
printf 'EARLIER OUTPUT\r\n\032' >OUTPUT.DAT
mkdir before
cp RPGPGM.DAT OUTPUT.DAT before/

# case: program, the input made a directory or a pipe, the halt it shows
run() {
  local prog=$1 input=$2 kind=$3 halt=$4
  rm -rf stage
  mkdir stage
  cp before/RPGPGM.DAT before/OUTPUT.DAT lib/COPYO.DBF lib/COPYO.NDX stage/
  cp lib/COPYO.DBF stage/MACROS.DBF
  cp lib/COPYO.NDX stage/MACROS.NDX
  printf '     H\r\n' >stage/SOURCE.DAT
  cp COPYIN.DAT stage/COPYIN.DAT
  rm -f "stage/$input"
  if [ "$kind" = dir ]; then mkdir "stage/$input"; else mkfifo "stage/$input"; fi
  local out
  out=$(cd stage && timeout 10 "$build/bin/$prog" </dev/null | tr -d '\r') || fail "$prog: exit status $?"
  grep -q "$halt" <<<"$out" || fail "$prog with $input a $kind: want $halt, got: $out"
  for f in RPGPGM.DAT OUTPUT.DAT; do
    [ -d "stage/$f" ] || [ -p "stage/$f" ] || cmp -s "stage/$f" "before/$f" ||
      fail "$prog with $input a $kind: $f changed"
  done
  for f in COPYO.DBF COPYO.NDX; do
    [ -d "stage/$f" ] || [ -p "stage/$f" ] || cmp -s "stage/$f" "lib/$f" ||
      fail "$prog with $input a $kind: $f changed"
  done
  for f in MACROS.DBF MACROS.NDX; do
    [ -d "stage/$f" ] || [ -p "stage/$f" ] || cmp -s "stage/$f" "lib/${f/MACROS/COPYO}" ||
      fail "$prog with $input a $kind: $f changed"
  done
}
for kind in dir pipe; do
  run krvscan SOURCE.DAT "$kind" 'HALT EXIT #: 31    FILE NAME:  SOURCE.DAT'
  run krvscan MACROS.DBF "$kind" 'HALT (DBC) #: 0203    FILE NAME:  MACROS'
  run krvscan MACROS.NDX "$kind" 'HALT (DBC) #: 0204    FILE NAME:  MACROS'
  run krvlogic RPGPGM.DAT "$kind" 'HALT EXIT #: 31    FILE NAME:  RPGPGM.DAT'
  run copyex COPYIN.DAT "$kind" 'HALT EXIT #: 31    FILE NAME:  COPYIN.DAT'
  run copyex COPYO.DBF "$kind" 'HALT (DBC) #: 0203    FILE NAME:  COPYO'
  run copyexs COPYIN.DAT "$kind" 'HALT EXIT #: 31    FILE NAME:  COPYIN.DAT'
  run copyexs COPYO.DBF "$kind" 'HALT (DBC) #: 0201    FILE NAME:  COPYO'
  run copyexs COPYO.NDX "$kind" 'HALT (DBC) #: 0202    FILE NAME:  COPYO'
done
[ "$fails" -eq 0 ] && echo "every input was checked before an output was touched"
[ "$fails" -eq 0 ]
