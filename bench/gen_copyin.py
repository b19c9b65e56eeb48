#!/usr/bin/env python3
"""Writes a COPYIN.DAT of MEMBERS members of LINES lines each (a header and
LINES-1 calculation lines): gen_copyin.py MEMBERS LINES > COPYIN.DAT"""
import sys

members, lines = int(sys.argv[1]), int(sys.argv[2])
out = sys.stdout.buffer
for m in range(members):
    name = f"M{m:07d}"
    rows = [f"    +  {name} MACRO"]
    for i in range(1, lines):
        rows.append(f"     C           FLD{i:02d}     ADD  &1        RESULT  72")
    out.write(("\r\n".join(rows) + "\r\n").encode())
