#!/usr/bin/env bash
# A member library written by copyexs, and one brought up to date by copyex,
# read back by independent dBASE readers: dbfread (Python) for every record,
# index_dump (Perl) for every key of the index, in ascending order, each
# pointing at the record that holds it.
set -euo pipefail
build=$1
for tool in dbf_dump index_dump; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool not installed"
    exit 0
  fi
done
if ! /usr/bin/python3 -c 'import dbfread' 2>/dev/null; then
  echo "SKIP: python3-dbfread not installed"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Members in scrambled name order, so the index is not filled in key order.
/usr/bin/python3 - <<'PY'
import random
rnd = random.Random(7)
names = [f"M{n:05d}" for n in range(400)]
rnd.shuffle(names)
rows = []
for name in names:
    rows.append(f"    +  {name} MACRO")
    for i in range(1, 5):
        rows.append(f"     C           F{i}        ADD  &1        {name}")
open("COPYIN.DAT", "wb").write(("\r\n".join(rows) + "\r\n").encode())
# The second input: M00007 shrinks to 2 lines, a new member is added.
rows = ["    +  M00007 MACRO", "     C           NEW       ADD  &1        X",
        "    +  ZNEW MACRO", "     C           Z         ADD  &1        Z"]
open("COPYIN2.DAT", "wb").write(("\r\n".join(rows) + "\r\n").encode())
PY

check() {  # expected record count
  /usr/bin/python3 - "$1" <<'PY'
import subprocess, sys, dbfread
want = int(sys.argv[1])
table = dbfread.DBF("COPYO.DBF", raw=True)
assert [f.name for f in table.fields] == ["FLDA", "KEY", "FLDB"], table.fields
assert [(f.type, f.length) for f in table.fields] == [("C", 80), ("C", 12), ("C", 4)]
records = [r for r in table]
assert len(records) == want, (len(records), want)
keys = {}
for n, r in enumerate(records, 1):
    keys.setdefault(r["KEY"].decode("latin-1"), []).append(n)
out = subprocess.run(["index_dump", "COPYO.NDX", "x"], capture_output=True, text=True, check=True).stdout
got = []
for line in out.splitlines():
    key, recno = line[:12], int(line[12:])
    got.append((key, recno))
expect = sorted((k, n) for k, ns in keys.items() for n in ns)
assert got == expect, (got[:5], expect[:5], len(got), len(expect))
dump = subprocess.run(["dbf_dump", "COPYO.DBF"], capture_output=True, text=True, check=True).stdout
assert len(dump.splitlines()) == want
print(f"ok: {want} records, {len(got)} keys in order")
PY
}

"$build/bin/copyexs" </dev/null >/dev/null
check 2000
cp COPYIN2.DAT COPYIN.DAT
"$build/bin/copyex" </dev/null >/dev/null
check 2002
# M00007 now ends at its record 0003, which begins with "$$$".
/usr/bin/python3 - <<'PY'
import dbfread
rows = {r["KEY"].decode(): r["FLDA"].decode() for r in dbfread.DBF("COPYO.DBF", raw=True)}
assert rows["M00007  0002"].startswith("     C           NEW"), rows["M00007  0002"]
assert rows["M00007  0003"].startswith("$$$  C           F2"), rows["M00007  0003"]
assert rows["M00007  0004"].startswith("     C           F3"), rows["M00007  0004"]
assert rows["ZNEW    0001"].startswith("    +  ZNEW MACRO")
print("ok: copyex rewrote M00007 in place and marked its end")
PY
