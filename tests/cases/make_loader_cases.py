#!/usr/bin/env python3
"""Writes the loader cases: inputs, cmd and the expected library data file
worked out from the layout rules (expected_library.py)."""
import os
from expected_library import dbf, record

def case(name, files, cmd, expected):
    os.makedirs(name + "/expected", exist_ok=True)
    for f, b in files.items():
        open(f"{name}/{f}", "wb").write(b if isinstance(b, bytes) else b.encode("latin-1"))
    open(f"{name}/cmd", "w").write(cmd)
    for f, b in expected.items():
        open(f"{name}/expected/{f}", "wb").write(b if isinstance(b, bytes) else b.encode("latin-1"))

def crlf(lines): return "".join(l + "\r\n" for l in lines)

pay = "    +  PAYCALC MACRO"
tax = "    +  TAX MACRO"
add = "     C           A         ADD  B         C"
zadd = "     C                     Z-ADD0         T"
toolong = "    +  NAMETOOLONG MACRO"            # nine characters and more: ordinary
late = "    +          LATE MACRO"           # name begins in position 16: ordinary
far = "    +  FAR                    MACRO"   # MACRO begins in position 31: ordinary
low = "    +  LOW macro"                     # small letters: ordinary
first = [
    "A LINE BEFORE ANY HEADER",              # no header yet: not stored
    pay, add,
    "// a control line inside a member",     # ignored, uses no line number
    "               TEXT FROM 16",           # blank in 1-15: not stored
    "\t",                                    # a tab only: not stored
    "**",                                    # two asterisks: stored
    tax, zadd, toolong, late, far, low,
]
assert late.index("LATE") + 1 == 16 and far.index("MACRO") + 1 == 31
recs1 = [record(pay, "PAYCALC", 1), record(add, "PAYCALC", 2), record("**", "PAYCALC", 3),
         record(tax, "TAX", 1), record(zadd, "TAX", 2), record(toolong, "TAX", 3),
         record(late, "TAX", 4), record(far, "TAX", 5), record(low, "TAX", 6)]
case("copyexs_members", {"COPYIN.DAT": crlf(first)}, "copyexs\n",
     {"stdout": "PAYCALC\rTAX\r", "COPYO.DBF": dbf(recs1)})

# Run twice: only the second run's records remain.
second = ["    +  ONE MACRO", "     C                     EXSR ONE"]
case("copyexs_twice", {"COPYIN.DAT": crlf(first), "COPYIN2.DAT": crlf(second)},
     "copyexs\ncp COPYIN2.DAT COPYIN.DAT\ncopyexs\n",
     {"stdout": "PAYCALC\rTAX\rONE\r",
      "COPYO.DBF": dbf([record(second[0], "ONE", 1), record(second[1], "ONE", 2)])})

# copyex shrinking a member from 10 stored lines to 7: 1-7 rewritten, 8 becomes
# the end record, 9 and 10 keep the old lines; a new member is added after.
old = ["    +  SHRINK MACRO"] + [f"     C   OLD LINE {i}" for i in range(2, 11)]
new = (["    +  SHRINK MACRO"] + [f"     C   NEW LINE {i}" for i in range(2, 8)]
       + ["    +  ADDED MACRO", "     C   ADDED LINE"])
recs = [record(l, "SHRINK", i + 1) for i, l in enumerate(new[:7])]
recs.append("$$$" + record(old[7], "SHRINK", 8)[3:])
recs += [record(old[8], "SHRINK", 9), record(old[9], "SHRINK", 10)]
recs += [record(new[7], "ADDED", 1), record(new[8], "ADDED", 2)]
case("copyex_shrinks_member", {"COPYIN.DAT": crlf(old), "COPYIN2.DAT": crlf(new)},
     "copyexs\ncp COPYIN2.DAT COPYIN.DAT\ncopyex\n",
     {"stdout": "SHRINK\r", "COPYO.DBF": dbf(recs)})

# The same member twice in one COPYIN.DAT: the second rewrites the first and
# marks its end.
twice = ["    +  DUP MACRO", "     C   FIRST 2", "     C   FIRST 3", "    +  DUP MACRO", "     C   SECOND 2"]
case("copyex_member_twice", {"COPYIN.DAT": crlf(twice[:1]), "COPYIN2.DAT": crlf(twice)},
     "copyexs\ncp COPYIN2.DAT COPYIN.DAT\ncopyex\n",
     {"stdout": "DUP\r",
      "COPYO.DBF": dbf([record(twice[3], "DUP", 1), record(twice[4], "DUP", 2),
                        "$$$" + record(twice[2], "DUP", 3)[3:]])})

# copyex over the library copyexs built from the same input rewrites every
# record with the same content and writes no end record.
case("copyex_same_input", {"COPYIN.DAT": crlf(first)}, "copyexs\ncopyex\n",
     {"stdout": "PAYCALC\rTAX\r", "COPYO.DBF": dbf(recs1)})

END = "2 - CONTROLLED ABORT  3 - ABORT   "
# copyex without a library: failure 0203 with the name COPYO.
case("copyex_missing_library", {"COPYIN.DAT": crlf(first)}, "copyex\n",
     {"stdout": "HALT (DBC) #: 0203    FILE NAME:  COPYO\r\n" + END + "\r\n"})
# A missing COPYIN.DAT leaves an existing COPYO as it was.
case("copyexs_missing_input", {"COPYO.DBF": b"OLD", "COPYO.NDX": b"OLDNDX"}, "copyexs\n",
     {"stdout": "HALT EXIT #: 31    FILE NAME:  COPYIN.DAT\r\n" + END + "\r\n",
      "COPYO.DBF": b"OLD", "COPYO.NDX": b"OLDNDX"})
