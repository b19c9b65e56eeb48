#!/usr/bin/env python3
"""Works out, from the library layout rules, the member-library data file
that a loader must leave: used when a case is written, to make its
expected/COPYO.DBF. The records are given as (line, name, number) or as a
ready 96-character record."""
import struct

def header(count, year=2023, month=11, day=14):
    h = bytes([3, year - 1900, month, day]) + struct.pack("<IHH", count, 130, 97) + bytes(20)
    for name, length in (("FLDA", 80), ("KEY", 12), ("FLDB", 4)):
        h += name.encode().ljust(11, b"\0") + b"C" + bytes(4) + bytes([length, 0]) + bytes(14)
    return h + b"\r\0"

def record(line, name, number):
    return line.ljust(80)[:80] + name.ljust(8) + f"{number:04d}" + "    "

def dbf(records):
    out = header(len(records))
    for r in records:
        assert len(r) == 96
        out += b" " + r.encode("latin-1")
    return out + b"\x1a"
