#!/usr/bin/env python3
"""Writes the inputs of the member benchmark.

gen_members.py copyin > COPYIN.DAT       two members, one calling the other
gen_members.py source LINES > SOURCE.DAT  the mixed source of gen_source.py
    with a macro call in every tenth line (each call takes five member lines,
    one of them a nested call) and, every 1000 lines, a small macro
    definition that rewrites a member in the library."""
import os
import sys

GEN_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_source.py")


def line(cols):
    s = [" "] * 80
    for c, t in cols.items():
        s[c - 1:c - 1 + len(t)] = t
    return "".join(s).rstrip()


def copyin():
    return [
        line({5: "+C", 8: "CALC MACRO 1 TOTAL"}),
        line({6: "C", 28: "ADD", 33: "&1", 43: "&2"}),
        line({5: "+C", 8: "MOVE &2 SAVED"}),
        line({5: "+C", 8: "CHECK &2"}),
        line({6: "C", 28: "Z-ADD", 33: "0", 43: "&1"}),
        line({5: "+C", 8: "CHECK MACRO"}),
        line({6: "C", 18: "&1", 28: "COMP", 33: "0", 54: "50"}),
    ]


def mixed_lines():
    # gen_source.py writes its file when run; take its generator only.
    text = open(GEN_SOURCE).read().replace("\nmain()\n", "\n")
    scope = {}
    exec(compile(text, GEN_SOURCE, "exec"), scope)
    return scope["mixed_lines"]()


def source(count):
    base = mixed_lines()
    calls = ["CALC 5 COUNT", "CALC * TOTAL", "CALC", "COPY CALC 1.05 AMT"]
    definition = [line({5: "+C", 8: "TEMP MACRO A"}), line({6: "C", 28: "ADD", 33: "&1", 43: "X"}),
                  line({5: "+C", 8: "MEND"})]
    n = 0
    pending = []
    while n < count:
        n += 1
        if pending:
            yield pending.pop(0)
        elif n % 1000 == 0 and n + 2 <= count:
            pending = definition[1:]
            yield definition[0]
        elif n % 10 == 0:
            yield line({5: "+C", 8: calls[(n // 10) % len(calls)]})
        else:
            yield next(base)


def main():
    out = sys.stdout.buffer
    if sys.argv[1] == "copyin":
        out.write(("\r\n".join(copyin()) + "\r\n").encode())
        return
    buf = []
    for text in source(int(sys.argv[2])):
        buf.append(text)
        if len(buf) >= 10000:
            out.write(("\r\n".join(buf) + "\r\n").encode())
            buf = []
    if buf:
        out.write(("\r\n".join(buf) + "\r\n").encode())


main()
