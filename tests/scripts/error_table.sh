#!/bin/sh
# Every error number that KRV can report has a row in the manual's error
# tables (docs/manual.md) and an entry in the language's man page (krv.7):
# the numbers are taken from krv's table of error texts, the one place that
# names them all (the analyser's 01-09 count in both phases).
# Arguments: build directory, source directory.
set -u
src=$(cd "$2" && pwd)
table=$src/driver/errortext.cpp
if [ ! -f "$table" ]; then
  echo "SKIP: no driver/errortext.cpp to take the error numbers from"
  exit 0
fi
exec python3 - "$table" "$src/docs/manual.md" "$src/docs/man/krv.7" <<'PY'
import re, sys
table, manual, page = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
texts = re.search(r"kTexts\[\] = \{(.*?)\n\};", table, re.S)
numbers = set(int(n) for n in re.findall(r"\{(\d{3}),", texts.group(1)))
numbers |= {100 + n for n in range(1, 10)} | {200 + n for n in range(1, 10)}
labels = re.findall(r"constexpr int k\w+ = (3\d\d);", open(sys.argv[1].replace(".cpp", ".h")).read())
numbers |= set(int(n) for n in labels)
# A manual row names its numbers in the first cell: "| 104 |", "| 201, 202, 203 |".
rows = set()
for cell in re.findall(r"^\| ([\d, ]+) \|", manual, re.M):
    rows |= set(int(n) for n in re.findall(r"\d{3}", cell))
# The man page names them after .TP: "104", "201\(en203, 207\(en209", "258, 259".
entries = set()
for line in re.findall(r"^\.TP(?: \d+)?\n(.*)$", page, re.M):
    for a, b in re.findall(r"(\d{3})(?:\\\(en(\d{3}))?", line):
        entries |= set(range(int(a), int(b or a) + 1))
missing = sorted(numbers - rows)
unknown = sorted(rows - numbers)
unpaged = sorted(numbers - entries)
bad = False
if missing:
    print("FAIL: error numbers without a row in the manual:", missing); bad = True
if unknown:
    print("FAIL: rows in the manual for numbers KRV does not report:", unknown); bad = True
if unpaged:
    print("FAIL: error numbers missing from krv.7:", unpaged); bad = True
if bad:
    sys.exit(1)
print("error table: the manual and krv.7 name every error number")
PY
