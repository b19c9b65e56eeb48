#!/usr/bin/env python3
"""Writes an RPGPGM.DAT of about N records: blocks of every family, nested
three deep, with ordinary calculation lines between them.
   gen_rpgpgm.py N > RPGPGM.DAT"""
import sys


def stmt(text):
    return "    +C " + text


def calc(op, f2="", res=""):
    return ("     C" + " " * 21 + op.ljust(5) + f2.ljust(10) + res).rstrip()


BLOCKS = [
    ["IF CODE EQ 'A'", None, "ELSEIF 01-ON AND", "02-ON", None, "ELSE", None, "ENDIF"],
    ["SELECT", "CASE CODE EQ 'A'", None, "CASE CODE EQ 'B' OR", "CODE EQ 'C'", None,
     "CASE DEFAULT", None, "ENDSEL"],
    ["LOOP", None, "EXITIF 03-ON ANDDO MOVE 'X' Y", None, "ENDLOOP"],
    ["DO 10 TIMES", None, "ENDDO"],
    ["DO UNTIL READ FILEA EOF", None, "ENDDO"],
]


def block(out, depth, n):
    shape = BLOCKS[n % len(BLOCKS)]
    for part in shape:
        if part is None:
            out.append(calc("ADD", "1", "N"))
            if depth < 3:
                block(out, depth + 1, n + depth + 1)
        else:
            out.append(stmt(part))


def main():
    want = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
    out = sys.stdout
    written = 0
    n = 0
    while written < want:
        lines = []
        block(lines, 1, n)
        lines.append(calc("Z-ADD", "0", "N"))
        out.write("\r\n".join(lines) + "\r\n")
        written += len(lines)
        n += 1
    out.write("\x1a")


main()
