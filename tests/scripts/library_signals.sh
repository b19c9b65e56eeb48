#!/usr/bin/env bash
# Ctrl-C, SIGTERM and SIGHUP end a run as answer 2 of the halt prompt does:
# every file closed in order (RPGPGM.DAT with its Ctrl-Z), what was stored
# kept and the library sound, opened by the next run without a halt; the exit
# status is 128 plus the signal's number. The signal comes in the middle of a
# long copyex, and while krvscan and copyex wait at a halt prompt for a key.
#   library_signals.sh BUILD-DIR
set -euo pipefail
. "$(dirname "$0")/lib/scratch.sh"
python3 - <<'PY'
rows = []
for n in range(60000):
    rows.append(f"    +  M{n:05d} MACRO")
    rows += [f"     C           F{i:04d}     SUB  &1        X" for i in range(1, 10)]
open("COPYIN.big", "wb").write(("\r\n".join(rows) + "\r\n").encode())
# Ends without a line end: halt 81 waits for a key after everything else.
open("COPYIN.halt", "wb").write(b"    +  NEWMEM MACRO\r\n     C  NEW LINE\r\n     C  UNENDED")
src = ["     H                                                                    SIG",
       "    +C DEFD MACRO", "     C           A         ADD  B         C", "    +C MEND"]
open("SOURCE.halt", "wb").write(("\r\n".join(src) + "\r\n     C  UNENDED").encode())
PY
cp COPYIN.big COPYIN.DAT
"$build/bin/copyexs" </dev/null >/dev/null
cp COPYO.DBF MACROS.DBF
cp COPYO.NDX MACROS.NDX

# Waits until FILE holds TEXT (at most 5 s).
await() {
  for _ in $(seq 500); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}

# Keys that never come: a pipe held open by this shell.
mkfifo keys
exec 3<>keys
for sig in INT TERM HUP; do
  want=$((128 + $(kill -l "$sig")))
  # In the middle of a long update.
  cp COPYIN.big COPYIN.DAT
  "$build/bin/copyex" </dev/null >/dev/null &
  pid=$!
  sleep 0.1
  kill -s "$sig" "$pid" 2>/dev/null || echo "note: copyex ended before SIG$sig"
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" = "$want" ] || [ "$rc" = 0 ] || fail "copyex stopped by SIG$sig: exit status $rc, want $want"
  [ -e COPYO.JNL ] && fail "copyex stopped by SIG$sig: the journal is still there"

  # At a halt prompt, with no key coming.
  for prog in copyex krvscan; do
    cp COPYIN.halt COPYIN.DAT
    cp SOURCE.halt SOURCE.DAT
    # Emptied here, not only by the redirection: that happens in the new
    # process, which may come after the wait below has read the prompt the
    # previous program left.
    : >prompt.out
    "$build/bin/$prog" <keys >prompt.out &
    pid=$!
    await prompt.out 'HALT EXIT #: 81' || fail "$prog: no halt 81"
    kill -s "$sig" "$pid"
    rc=0
    wait "$pid" || rc=$?
    [ "$rc" = "$want" ] || fail "$prog stopped by SIG$sig at the prompt: exit status $rc, want $want"
  done
  [ "$(tail -c 1 RPGPGM.DAT | od -An -tu1 | tr -d ' ')" = 26 ] ||
    fail "krvscan stopped by SIG$sig: RPGPGM.DAT was not closed"
  [ -e COPYO.JNL ] || [ -e MACROS.JNL ] && fail "SIG$sig at the prompt: a journal is still there"
done
# What was stored before the prompt is kept: both libraries open for update
# and read back without a halt.
printf '    +C DEFD\r\n    +C COPY NEWMEM\r\n' >SOURCE.DAT
out=$("$build/bin/krvscan" </dev/null | tr -d '\r')
grep -q HALT <<<"$out" && fail "krvscan after the signals: $out"
grep -q 'ADD  B' RPGPGM.DAT || fail "the definition stored before the prompt is gone"
cp COPYO.DBF MACROS.DBF
cp COPYO.NDX MACROS.NDX
out=$("$build/bin/krvscan" </dev/null | tr -d '\r')
grep -q 'NEW LINE' RPGPGM.DAT || fail "the member copyex stored before the prompt is gone"
[ "$fails" -eq 0 ] && echo "every stopped run closed its files and left its library sound"
[ "$fails" -eq 0 ]
