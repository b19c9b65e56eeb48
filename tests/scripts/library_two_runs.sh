#!/usr/bin/env bash
# Two runs at once in one folder: the second finds the first's lock, halts
# naming the file, and changes nothing; the first's work is all there.
#   library_two_runs.sh BUILD-DIR
set -euo pipefail
. "$(dirname "$0")/lib/scratch.sh"
python3 - <<'PY'
def member(name, lines, verb):
    return [f"    +  {name} MACRO"] + [
        f"     C           F{i:04d}     {verb}  &1        {name}" for i in range(1, lines)]
rows = []
for n in range(20000):
    rows += member(f"M{n:05d}", 10, "ADD")
open("COPYIN.old", "wb").write(("\r\n".join(rows) + "\r\n").encode())
rows = []
for n in range(20000):
    rows += member(f"M{n:05d}", 10, "SUB")
open("COPYIN.new", "wb").write(("\r\n".join(rows) + "\r\n").encode())
open("COPYIN.two", "wb").write(b"    +  SECOND MACRO\r\n     C  X\r\n")
PY
cp COPYIN.old COPYIN.DAT
"$build/bin/copyexs" </dev/null >/dev/null
mkdir want
cp COPYO.DBF COPYO.NDX want/
cp COPYIN.new want/COPYIN.DAT
(cd want && "$build/bin/copyex" </dev/null >/dev/null)

# copyex against copyex: the second starts while the first holds COPYO.
cp COPYIN.new COPYIN.DAT
"$build/bin/copyex" </dev/null >first.out &
first=$!
for _ in $(seq 500); do
  [ -e COPYO.JNL ] && break
  sleep 0.01
done
[ -e COPYO.JNL ] || fail "the first copyex never began writing"
mkdir second
cp COPYIN.two second/COPYIN.DAT
ln -s ../COPYO.DBF second/COPYO.DBF
ln -s ../COPYO.NDX second/COPYO.NDX
rc=0
(cd second && "$build/bin/copyex" </dev/null >../second.out) || rc=$?
out=$(tr -d '\r' <second.out)
wait "$first"
grep -q 'HALT (DBC) #: 0203    FILE NAME:  COPYO' <<<"$out" || fail "second copyex: $out"
[ "$rc" = 0 ] || fail "second copyex: exit code $rc"
cmp -s COPYO.DBF want/COPYO.DBF && cmp -s COPYO.NDX want/COPYO.NDX ||
  fail "the first copyex's work is not all there"

# A held library, RPGPGM.DAT and OUTPUT.DAT: each second run halts naming
# the file, and the file stays as it was.
cp COPYO.DBF MACROS.DBF
cp COPYO.NDX MACROS.NDX
printf '     H\r\n' >SOURCE.DAT
printf 'EARLIER\r\n\032' >RPGPGM.DAT
printf 'EARLIER\r\n\032' >OUTPUT.DAT
cp RPGPGM.DAT earlier
check() {  # file-to-hold program halt-text file-that-must-stay
  local out
  out=$(flock -x "$1" "$build/bin/$2" </dev/null | tr -d '\r')
  grep -q "$3" <<<"$out" || fail "$2 with $1 held: $out"
  cmp -s "$4" earlier || fail "$2 with $1 held: $4 changed"
}
check MACROS.DBF krvscan 'HALT (DBC) #: 0203    FILE NAME:  MACROS' RPGPGM.DAT
check RPGPGM.DAT krvscan 'HALT EXIT #: 42    FILE NAME:  RPGPGM.DAT' RPGPGM.DAT
check OUTPUT.DAT krvlogic 'HALT EXIT #: 42    FILE NAME:  OUTPUT.DAT' OUTPUT.DAT
cmp -s MACROS.DBF COPYO.DBF && cmp -s MACROS.NDX COPYO.NDX || fail "MACROS changed"
# Readers share: krvlogic reads an RPGPGM.DAT that another reader holds.
out=$(flock -s RPGPGM.DAT "$build/bin/krvlogic" </dev/null | tr -d '\r')
grep -q HALT <<<"$out" && fail "krvlogic beside another reader: $out"
[ "$fails" -eq 0 ] && echo "second runs halted on the lock; the first run's work is all there"
[ "$fails" -eq 0 ]
