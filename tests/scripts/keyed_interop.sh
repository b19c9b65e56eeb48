#!/usr/bin/env bash
# A member library written by KRV, read back by independent dBASE readers
# from Debian: dbf_dump and index_dump (libdbd-xbase-perl), and the python3
# modules dbfread and dbf. Every record and every key must come back, in
# order. A reader that is not installed is skipped with a message.
#   keyed_interop.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tool=$build/bin/keyedtool
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C SOURCE_DATE_EPOCH=1700000000
fail=0
skipped=0
say_fail() { echo "FAIL: $*"; fail=1; }

# 3000 records: scrambled keys, a run of equal keys across many leaves,
# blanks inside keys, both cases; the text never holds ':'.
awk 'BEGIN {
  seed = 4242
  for (i = 1; i <= 3000; i++) {
    seed = (seed * 16807) % 2147483647
    v = seed % 1200
    if (i % 9 == 0) key = "DUP"
    else if (i % 13 == 0) key = sprintf("k %d", v)
    else key = sprintf("K%05d", v)
    if (i == 700) key = "MOVE1"
    if (i == 1500) key = "MOVE2"
    if (i == 2999) key = "MOVE3"
    printf "%-80s%-12s%-4s\n", sprintf("     C   line %d of the test", i), key, (i % 2 ? "AB D" : "")
  }
}' >in.txt

"$tool" create LIB in.txt
# Three key moves: to the front, into the run of DUP, to the end.
"$tool" move LIB MOVE1 A-MOVED
"$tool" move LIB MOVE2 DUP
"$tool" move LIB MOVE3 zz
awk '{
  key = substr($0, 81, 12)
  if (NR == 700) key = "A-MOVED"
  if (NR == 1500) key = "DUP"
  if (NR == 2999) key = "zz"
  printf "%s%-12s%s\n", substr($0, 1, 80), key, substr($0, 93, 4)
}' in.txt >want.txt

[ "$("$tool" check LIB)" = SOUND ] || say_fail "the index is not sound: $("$tool" check LIB)"

# Expected views, worked out from want.txt alone.
awk '{ printf "%s\t%d\n", substr($0, 81, 12), NR }' want.txt | sort -s -t "$(printf '\t')" -k1,1 -k2,2n |
  awk -F '\t' '{ printf "%s %d\n", $1, $2 }' >want-keys.txt
awk 'function rtrim(s) { sub(/ +$/, "", s); return s }
  { printf "%s:%s:%s\n", rtrim(substr($0, 1, 80)), rtrim(substr($0, 81, 12)), rtrim(substr($0, 93, 4)) }' \
  want.txt >want-records.txt
"$tool" keys LIB >our-keys.txt
cmp -s our-keys.txt want-keys.txt || say_fail "keyedtool keys differs from the expected order"

if command -v index_dump >/dev/null 2>&1 && command -v dbf_dump >/dev/null 2>&1; then
  index_dump LIB.NDX x >perl-keys.txt
  cmp -s perl-keys.txt want-keys.txt || { say_fail "index_dump order differs"; diff perl-keys.txt want-keys.txt | head; }
  [ "$(index_dump -n LIB.NDX x | tail -1)" = "Total records: 3000" ] || say_fail "index_dump count"
  dbf_dump LIB.DBF >perl-records.txt
  cmp -s perl-records.txt want-records.txt || { say_fail "dbf_dump records differ"; diff perl-records.txt want-records.txt | head; }
  # The exact search through the index finds the first of equal keys, as
  # KRV's read by key does.
  for key in DUP A-MOVED zz K00001; do
    theirs=$(perl -MXBase -e '$t=XBase->new("LIB.DBF") or die XBase->errstr;
      $c=$t->prepare_select_with_index("LIB.NDX") or die $t->errstr;
      $c->find_eq($ARGV[0]); @r=$c->fetch; print "$r[1]:$r[0]\n"' "$key")
    ours=$("$tool" get LIB "$key" | awk '/^NOT FOUND$/ { print; next }
      { k = substr($0, 81, 12); sub(/ +$/, "", k); t = substr($0, 1, 80); sub(/ +$/, "", t); print k ":" t }')
    case "$theirs" in
      "$key:"*) [ "$theirs" = "$ours" ] || say_fail "find_eq $key gives '$theirs', KRV '$ours'" ;;
      *) [ "$ours" = "NOT FOUND" ] || say_fail "find_eq $key lands on '$theirs', KRV found '$ours'" ;;
    esac
  done
else
  echo "SKIP: dbf_dump/index_dump (libdbd-xbase-perl) not installed"
  skipped=1
fi

if [ -x "$py" ] && "$py" -c 'import dbfread' 2>/dev/null; then
  "$py" -c '
import dbfread
t = dbfread.DBF("LIB.DBF", char_decode_errors="strict")
assert t.header.headerlen == 130 and t.header.recordlen == 97, (t.header.headerlen, t.header.recordlen)
assert str(t.date) == "2023-11-14", t.date
assert [(f.name, f.type, f.length) for f in t.fields] == [("FLDA","C",80),("KEY","C",12),("FLDB","C",4)]
for r in t: print("%s:%s:%s" % (r["FLDA"], r["KEY"], r["FLDB"]))
' >dbfread-records.txt || say_fail "dbfread refused the file"
  cmp -s dbfread-records.txt want-records.txt || { say_fail "dbfread records differ"; diff dbfread-records.txt want-records.txt | head; }
else
  echo "SKIP: python3 dbfread not installed"
  skipped=1
fi

if [ -x "$py" ] && "$py" -c 'import dbf' 2>/dev/null; then
  "$py" -c '
import dbf
t = dbf.Table("LIB.DBF"); t.open(dbf.READ_ONLY)
assert type(t).__name__ == "Db3Table", type(t).__name__
assert len(t) == 3000 and t.field_names == ["flda", "key", "fldb"], (len(t), t.field_names)
for r in t: print("%s:%s:%s" % (r.flda.rstrip(), r.key.rstrip(), r.fldb.rstrip()))
t.close()
' >dbf-records.txt || say_fail "python dbf refused the file"
  cmp -s dbf-records.txt want-records.txt || { say_fail "python dbf records differ"; diff dbf-records.txt want-records.txt | head; }
else
  echo "SKIP: python3 dbf not installed"
  skipped=1
fi

[ $fail -eq 0 ] && echo "keyed_interop: $( [ $skipped -eq 0 ] && echo all readers agree || echo the installed readers agree )"
exit $fail
