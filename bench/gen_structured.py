#!/usr/bin/env python3
"""Writes one structured program of LINES lines in either language, both
from the same tree of blocks, so the two translators get work of the same
shape.

gen_structured.py LINES krv    > SOURCE.DAT   (structured RPG II)
gen_structured.py LINES ratfor > PROGRAM.R    (structured Fortran)

The tree: blocks nested up to three deep, each branch holding ordinary
lines and, above the third level, one more block. The families turn in
order:
  two-way choice  IF / ELSEIF / ELSE / ENDIF    if / else if / else
  many-way choice SELECT / CASE / CASE DEFAULT  if / else if / else
  loop with exit  LOOP / EXITIF / ENDLOOP       repeat / break / until
  counted loop    DO 10 TIMES / ENDDO           for
  test at the top DO WHILE with NEXTDO          while with next
  test at the end DO UNTIL                      repeat / until
Every eighth ordinary line is a free-form operation in the RPG II program
and a one-line if in the Fortran one. About one line in three is a
statement line in either language."""
import sys

MAX_DEPTH = 3
PLAIN_PER_BRANCH = 5


def rpg(cols):
    s = [" "] * 80
    for c, t in cols.items():
        s[c - 1:c - 1 + len(t)] = t
    return "".join(s).rstrip()


def rpg_stmt(text):
    return "    +C " + text


RPG_PLAIN = [
    rpg({6: "C", 18: "FIELDA", 28: "ADD", 33: "FIELDB", 43: "TOTAL", 49: " 92"}),
    rpg({6: "C", 9: "N50", 18: "KEY", 28: "CHAIN", 33: "MASTER", 54: "60"}),
    rpg({6: "C", 28: "MOVE", 33: "'ABC'", 43: "CODE", 49: "  3"}),
    rpg_stmt("ADD 1 COUNT"),
    rpg({6: "C", 18: "COUNT", 28: "COMP", 33: "100", 54: "51", 56: "52", 58: "53"}),
    rpg({6: "C", 7: "*", 9: "running totals"}),
    rpg({6: "C", 18: "TOTAL", 28: "MULT", 33: "1.05", 43: "TOTAL", 53: "H"}),
    rpg({6: "C", 28: "Z-ADD", 33: "0", 43: "N", 54: "50"}),
]

FOR_PLAIN = [
    "total = total + fielda",
    "call chain(key, master, found)",
    "code = 3",
    "if (count > 100) high = 1",
    "count = count + 1",
    "# running totals",
    "total = total * 1.05",
    "n = 0",
]


class Writer:
    def __init__(self, lang, want):
        self.lang = lang
        self.want = want
        self.lines = []
        self.plain = 0

    def line(self, text):
        self.lines.append(text)

    def ordinary(self):
        table = RPG_PLAIN if self.lang == "krv" else FOR_PLAIN
        self.line(table[self.plain % len(table)])
        self.plain += 1


def branch(w, depth, n):
    for _ in range(PLAIN_PER_BRANCH):
        w.ordinary()
    if depth < MAX_DEPTH:
        block(w, depth + 1, n + depth + 1)


# Each family: (RPG II parts, Fortran parts); None stands for a branch.
FAMILIES = [
    (["IF FIELDA EQ FIELDB", None, "ELSEIF COUNT GT 10", None, "ELSE", None, "ENDIF"],
     ["if (fielda == fieldb) {", None, "} else if (count > 10) {", None, "} else {", None, "}"]),
    (["SELECT", "CASE CODE EQ 'A'", None, "CASE CODE EQ 'B'", None, "CASE DEFAULT", None,
      "ENDSEL"],
     ["if (code == 1) {", None, "} else if (code == 2) {", None, "} else {", None, "}"]),
    (["LOOP", None, "EXITIF COUNT GT 99", None, "ENDLOOP"],
     ["repeat {", None, "if (count > 99) break", None, "} until (count > 199)"]),
    (["DO 10 TIMES", None, "ENDDO"],
     ["for (i = 1; i <= 10; i = i + 1) {", None, "}"]),
    (["DO WHILE A LT B", None, "IF X EQ Y", "NEXTDO", "ENDIF", None, "ENDDO"],
     ["while (a < b) {", None, "if (x == y) {", "next", "}", None, "}"]),
    (["DO UNTIL COUNT GE 50", None, "ENDDO"],
     ["repeat {", None, "} until (count >= 50)"]),
]


def block(w, depth, n):
    krv, fortran = FAMILIES[n % len(FAMILIES)]
    for part in (krv if w.lang == "krv" else fortran):
        if part is None:
            branch(w, depth, n)
        elif w.lang == "krv":
            w.line(rpg_stmt(part))
        else:
            w.line(part)


def main():
    want = int(sys.argv[1])
    lang = sys.argv[2]
    if lang not in ("krv", "ratfor"):
        sys.exit("gen_structured.py LINES krv|ratfor")
    out = sys.stdout.buffer
    end = "\r\n" if lang == "krv" else "\n"
    w = Writer(lang, want)
    written = 0
    unit = 0
    n = 0
    tail = 1 if lang == "ratfor" else 0  # the last subroutine's end
    while True:
        w.lines = []
        # The Fortran program is cut into subroutines of a few hundred
        # lines, as a real one would be; the RPG II program is one member.
        if lang == "ratfor" and n % 20 == 0:
            if unit:
                w.line("end")
            unit += 1
            w.line(f"subroutine s{unit}")
        block(w, 1, n)
        w.ordinary()
        n += 1
        if written + len(w.lines) + tail > want:
            break
        out.write((end.join(w.lines) + end).encode())
        written += len(w.lines)
    # Ordinary lines make up the count exactly.
    w.lines = []
    while written + len(w.lines) + tail < want:
        w.ordinary()
    if tail:
        w.line("end")
    if w.lines:
        out.write((end.join(w.lines) + end).encode())

main()
