#!/usr/bin/env bash
# A member library update on a disk that fills up: a small file system
# (tmpfs) is filled until only a little room is left, then copyex adds and
# rewrites members, krvscan stores a definition of 95 lines, and copyexs
# replaces the library. Each run either ends normally with the updated
# library, or shows its halt and leaves the library exactly as it was.
#   library_full_disk.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
mnt=$work/disk
mkdir "$mnt"
cleanup() {
  umount "$mnt" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=6m krvfull "$mnt" 2>/dev/null; then
  echo "SKIP: no small file system can be mounted here (needs the super-user and mount)"
  exit 0
fi
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def member(name, lines, verb):
    return [f"    +  {name} MACRO"] + [
        f"     C           F{i:04d}     {verb}  &1        {name}" for i in range(1, lines)]
rows = []
for n in range(0, 1600, 2):
    rows += member(f"M{n:05d}", 10, "ADD")
open(f"{work}/COPYIN.old", "wb").write(("\r\n".join(rows) + "\r\n").encode())
rows = []
for n in range(0, 1600, 2):
    rows += member(f"M{n:05d}", 10, "SUB" if n % 10 == 0 else "ADD")
    if n % 8 == 0:
        rows += member(f"M{n + 1:05d}", 10, "MLT")
open(f"{work}/COPYIN.upd", "wb").write(("\r\n".join(rows) + "\r\n").encode())
src = ["     H                                                                    FULL",
       "    +C BIGMAC MACRO 1 TOTAL"]
src += [f"     C           F{j:04d}     ADD  &1        &2" for j in range(95)]
src += ["    +C MEND"]
open(f"{work}/SOURCE.DAT", "wb").write(("\r\n".join(src) + "\r\n").encode())
PY

# The library before and after each update, made on the ordinary disk.
mkdir "$work/old" "$work/new-copyex" "$work/new-copyexs" "$work/new-krvscan"
cp "$work/COPYIN.old" "$work/old/COPYIN.DAT"
(cd "$work/old" && "$build/bin/copyexs" </dev/null >/dev/null)
cp "$work/old/COPYO.DBF" "$work/old/COPYO.NDX" "$work/new-copyex/"
cp "$work/COPYIN.upd" "$work/new-copyex/COPYIN.DAT"
(cd "$work/new-copyex" && "$build/bin/copyex" </dev/null >/dev/null)
cp "$work/COPYIN.upd" "$work/new-copyexs/COPYIN.DAT"
(cd "$work/new-copyexs" && "$build/bin/copyexs" </dev/null >/dev/null)
cp "$work/old/COPYO.DBF" "$work/new-krvscan/MACROS.DBF"
cp "$work/old/COPYO.NDX" "$work/new-krvscan/MACROS.NDX"
cp "$work/SOURCE.DAT" "$work/new-krvscan/"
(cd "$work/new-krvscan" && "$build/bin/krvscan" </dev/null >/dev/null)

# Fills the disk, then gives back $1 bytes.
fill() {
  rm -f "$mnt/FILLER"
  dd if=/dev/zero of="$mnt/FILLER" bs=4096 2>/dev/null || true
  local size
  size=$(stat -c %s "$mnt/FILLER")
  truncate -s $((size > $1 ? size - $1 : 0)) "$mnt/FILLER"
}

same() {  # dir-a name-a dir-b name-b
  cmp -s "$1/$2.DBF" "$3/$4.DBF" && cmp -s "$1/$2.NDX" "$3/$4.NDX"
}

halted=0
declare -A met
for room in 0 4096 16384 65536 262144 1048576 2097152; do
  for prog in copyex krvscan copyexs; do
    rm -rf "${mnt:?}"/*
    case $prog in
      copyex)
        name=COPYO
        cp "$work/COPYIN.upd" "$mnt/COPYIN.DAT"
        new=$work/new-copyex ;;
      copyexs)
        name=COPYO
        cp "$work/COPYIN.upd" "$mnt/COPYIN.DAT"
        new=$work/new-copyexs ;;
      krvscan)
        name=MACROS
        cp "$work/SOURCE.DAT" "$mnt/"
        new=$work/new-krvscan ;;
    esac
    cp "$work/old/COPYO.DBF" "$mnt/$name.DBF"
    cp "$work/old/COPYO.NDX" "$mnt/$name.NDX"
    fill "$room"
    out=$(cd "$mnt" && "$build/bin/$prog" </dev/null 2>&1 | tr -d '\r') || true
    rm -f "$mnt/FILLER"
    if grep -q 'HALT' <<<"$out"; then
      halted=$((halted + 1))
      met[$prog]=$((${met[$prog]:-0} + 1))
      grep -q 'HALT (DBC) #: 02\|HALT EXIT #: 44' <<<"$out" || fail "$prog, $room bytes: $out"
      same "$mnt" "$name" "$work/old" COPYO || fail "$prog, $room bytes free: halted, library changed"
    else
      same "$mnt" "$name" "$new" "$name" || fail "$prog, $room bytes free: no halt, not the updated library"
    fi
    left=$(cd "$mnt" && ls | grep -E "^$name\.(JNL|DBT|NDT|DBK|NDK)$" || true)
    [ -z "$left" ] || fail "$prog, $room bytes free: left behind: $left"
  done
done
for prog in copyex krvscan copyexs; do
  [ "${met[$prog]:-0}" -ge 2 ] || fail "$prog met the full disk only ${met[$prog]:-0} times"
done
echo "full disk met by copyex ${met[copyex]:-0}, krvscan ${met[krvscan]:-0}, copyexs ${met[copyexs]:-0} times; each left the library as it was"
[ "$fails" -eq 0 ]
