#!/usr/bin/env python3
"""Writes the phase-two cases p2r_*: statements after which the block state
must still be sound, worked out by hand from the rules. Each row is an
RPGPGM.DAT record, the OUTPUT.DAT lines krvlogic must write for it (numbered
lines and error lines) and the error it reports; the console follows from
those (start line, banner, one progress line per record showing the
numbered lines written before it, the record and ERROR 2nn for an error).
Run from tests/cases."""
import os

from caselines import c

BANNER2 = "KRV Phase Two - Logic Processor - Copyright (C) 2026 by the KRV developers."


def st(rec, text):
    """A statement record: the record number, "+", C, the text from column 8."""
    return c((1, f"{rec:04d}+C"), (8, text))


def calc(rec, *pieces):
    """An ordinary calculation record of RPGPGM.DAT."""
    return c((1, f"{rec:04d} C"), *pieces)


def out(seq, *pieces):
    """A numbered OUTPUT.DAT line, form type C."""
    return c((1, f"{seq:04d} C"), *pieces)


def err(n, rec, level=""):
    """The error line after a record in error: MOVE 'ERR# 2nn'#rrrr."""
    return c((1, "K R VC" + level), (28, f"MOVE 'ERR# 2{n:02d}'#{rec:04d}"))


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))


def case(name, rows, tail=()):
    """rows: (record, [OUTPUT.DAT lines], error number or None); tail: lines
    the end of the pass writes (the end check), with its error if any."""
    os.makedirs(name + "/expected", exist_ok=True)
    screen = "\r\n" + BANNER2 + "\r\n"
    written = 0
    for record, lines, error in rows:
        screen += f"{written:04d}\r"
        if error is not None:
            screen += record[:74].rstrip(" ") + "\r\n" + f"ERROR 2{error:02d}\r\n"
        written += sum(1 for l in lines if not l.startswith("K R V"))
    output = [l for _, lines, _ in rows for l in lines] + list(tail)
    write(f"{name}/RPGPGM.DAT", "".join(r[0] + "\r\n" for r in rows) + "\x1a")
    write(f"{name}/cmd", "krvlogic\n")
    write(f"{name}/expected/OUTPUT.DAT", "".join(l + "\r\n" for l in output) + "\x1a")
    write(f"{name}/expected/stdout", screen)


ADD = ((28, "ADD"), (33, "1"), (43, "N"))

# A count clause in error (FROM without TO, TIMES with FROM): the record is
# copied with its error line and its lines are dropped, but the DO is open
# as a counted loop, so its ENDDO closes it with GOTO top and TAG end and no
# error of its own; the IF after them gets the labels it would get anyway.
case("p2r_do_count_errors", [
    (st(1, "DO FROM 1"), [out(1, (8, "DO FROM 1")), err(39, 1)], 39),
    (calc(2, *ADD), [out(2, *ADD)], None),
    (st(3, "ENDDO"),
     [out(3, (28, "GOTO"), (33, "#D2002")), out(4, (18, "#D2001"), (28, "TAG"), (60, "ENDDO"))], None),
    (st(4, "DO 5 TIMES FROM 1 TO 2"), [out(5, (8, "DO 5 TIMES FROM 1 TO 2")), err(38, 4)], 38),
    (calc(5, *ADD), [out(6, *ADD)], None),
    (st(6, "ENDDO"),
     [out(7, (28, "GOTO"), (33, "#D2004")), out(8, (18, "#D2003"), (28, "TAG"), (60, "ENDDO"))], None),
    (st(7, "IF A EQ B"),
     [out(9, (18, "A"), (28, "COMP"), (33, "B"), (58, "L9")),
      out(10, (9, "NL9"), (28, "GOTO"), (33, "#I2006"))], None),
    (st(8, "ENDIF"), [out(11, (18, "#I2006"), (28, "TAG"), (60, "ENDIF"))], None),
])
