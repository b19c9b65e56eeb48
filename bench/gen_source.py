#!/usr/bin/env python3
"""Writes a large SOURCE.DAT for the phase-one benchmarks.

gen_source.py LINES [plain|mixed] > SOURCE.DAT
plain: ordinary fixed-column RPG II lines only (pass-through).
mixed: about one statement line in three (free-form operations, structured
statements, directives) among ordinary lines."""
import sys

def line(cols):
    s = [" "] * 80
    for c, t in cols.items():
        s[c - 1:c - 1 + len(t)] = t
    return "".join(s).rstrip()

def plain_lines():
    yield line({6: "H", 75: "BENCH"})
    yield line({6: "F", 7: "INPUT", 15: "IP  F", 24: "  80", 40: "DISK"})
    yield line({6: "I", 7: "INPUT", 15: "AA", 19: "01"})
    yield line({6: "I", 44: "   1", 48: "  10", 53: "FIELDA"})
    n = 0
    while True:
        n += 1
        k = n % 6
        if k == 0:
            yield line({6: "C", 18: "FIELDA", 28: "ADD", 33: "FIELDB", 43: "TOTAL", 49: " 92"})
        elif k == 1:
            yield line({6: "C", 7: "*", 9: f"comment number {n}"})
        elif k == 2:
            yield line({6: "C", 9: "N50", 18: "KEY", 28: "CHAIN", 33: "MASTER", 54: "60"})
        elif k == 3:
            yield line({6: "C", 18: "COUNT", 28: "COMP", 33: "100", 54: "51", 56: "52", 58: "53"})
        elif k == 4:
            yield line({6: "C", 28: "MOVE", 33: "'ABC'", 43: "CODE", 49: "  3"})
        else:
            yield line({6: "C", 18: "TOTAL", 28: "MULT", 33: "1.05", 43: "TOTAL", 53: "H"})

def mixed_lines():
    p = plain_lines()
    stmts = [
        "IF FIELDA EQ FIELDB", "ADD A B C 5.2H", "ELSE", "MOVE X Y", "ENDIF",
        "DO 10 TIMES", "Z-ADD 0 COUNT 50", "ENDDO", "SELECT", "CASE CODE EQ 'A'",
        "SETON 50 51 52", "ENDSEL", "LOOP", "EXITIF COUNT GT 99", "ENDLOOP",
        "LEVEL L1 USING 60", "READ INFILE EOF-61", "SRCH LOKUP TAB USING IX",
        "CALC BEGSR SAVE 50 51", "ENDSR", "DS AMT 5 2 P",
    ]
    n = 0
    while True:
        n += 1
        if n % 3 == 0:
            yield line({5: "+", 6: "C", 8: stmts[(n // 3) % len(stmts)]})
        else:
            yield next(p)

def main():
    count = int(sys.argv[1])
    kind = sys.argv[2] if len(sys.argv) > 2 else "plain"
    gen = plain_lines() if kind == "plain" else mixed_lines()
    out = sys.stdout.buffer
    buf = []
    for _ in range(count):
        buf.append(next(gen))
        if len(buf) >= 10000:
            out.write(("\r\n".join(buf) + "\r\n").encode())
            buf = []
    if buf:
        out.write(("\r\n".join(buf) + "\r\n").encode())

main()
