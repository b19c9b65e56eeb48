#!/usr/bin/env bash
# Macro definitions that krvscan stores in MACROS, read back by independent
# dBASE readers: dbfread (Python) for every record, index_dump (Perl) for
# every key of the index, in ascending order, each pointing at the record
# that holds it. Members are defined in scrambled name order, and some are
# defined again, shorter, so records are rewritten in place and end records
# are written over earlier lines.
set -euo pipefail
build=$1
if ! command -v index_dump >/dev/null; then
  echo "SKIP: index_dump not installed"
  exit 0
fi
if ! /usr/bin/python3 -c 'import dbfread' 2>/dev/null; then
  echo "SKIP: python3-dbfread not installed"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

/usr/bin/python3 - <<'PY'
import random
rnd = random.Random(11)
names = [f"D{n:05d}" for n in range(300)]
rnd.shuffle(names)
rows = []
def define(name, lines):
    rows.append(f"    +C {name} MACRO")
    for i in range(1, lines + 1):
        rows.append(f"     C           F{i}        ADD  &1        {name}")
    rows.append("    +C MEND")
for name in names:
    define(name, 4)
for name in names[:30]:  # defined again with 2 lines
    define(name, 2)
open("SOURCE.DAT", "wb").write(("\r\n".join(rows) + "\r\n").encode())
open("names.txt", "w").write("\n".join(names))
PY
: >COPYIN.DAT
"$build/bin/copyexs" </dev/null >/dev/null
mv COPYO.DBF MACROS.DBF
mv COPYO.NDX MACROS.NDX
"$build/bin/krvscan" </dev/null >/dev/null

/usr/bin/python3 - <<'PY'
import subprocess, dbfread
names = open("names.txt").read().split("\n")
table = dbfread.DBF("MACROS.DBF", raw=True)
records = [r for r in table]
# Each member: MACRO line, 4 lines, end record; 300 * 6 records, rewritten in
# place by the second definitions (MACRO line, 2 lines, end record at 0004).
assert len(records) == 300 * 6, len(records)
rows = {}
for n, r in enumerate(records, 1):
    key = r["KEY"].decode("latin-1")
    assert key not in rows, key
    rows[key] = (n, r["FLDA"].decode("latin-1"))
for i, name in enumerate(names):
    again = i < 30
    assert rows[f"{name:8s}0001"][1].startswith(f"    +C {name} MACRO")
    assert rows[f"{name:8s}0002"][1].startswith("     C           F1")
    assert rows[f"{name:8s}0004"][1].startswith("$$$" if again else "     C           F3")
    assert rows[f"{name:8s}0005"][1].startswith("     C           F4")
    assert rows[f"{name:8s}0006"][1].startswith("$$$")
out = subprocess.run(["index_dump", "MACROS.NDX", "x"], capture_output=True, text=True,
                     check=True).stdout
got = [(line[:12], int(line[12:])) for line in out.splitlines()]
assert got == sorted((k, n) for k, (n, _) in rows.items()), (got[:3], len(got))
print(f"ok: {len(records)} records, {len(got)} keys in order")
PY
