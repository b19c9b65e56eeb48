#!/usr/bin/env python3
"""Writes the phase-one cases p1_*: for each SOURCE.DAT line, the records
that krvscan must write to RPGPGM.DAT for it and the error it reports,
worked out by hand from the rules; the console bytes follow from those
(start line, banner, one progress line per record, two lines per error).
Run from tests/cases."""
import os

from caselines import BANNER, c, cmd, err_c, err_i, err_o, st

CMD = cmd(False)


def case(name, rows):
    """rows: (input line, [records written], error number or None)."""
    os.makedirs(name + "/expected", exist_ok=True)
    source = "".join(r[0] + "\r\n" for r in rows)
    rpgpgm = "".join(rec + "\r\n" for r in rows for rec in r[1]) + "\x1a"
    out = "\r\n" + BANNER + "\r\n"
    for i, (line, _, error) in enumerate(rows, 1):
        out += f"{i:04d}:0000\r"
        if error is not None:
            out += line[:74].rstrip(" ") + "\r\n" + f"ERROR 1{error:02d}\r\n"
    for path, text in (("SOURCE.DAT", source), ("COPYIN.DAT", ""), ("cmd", CMD),
                       ("expected/RPGPGM.DAT", rpgpgm), ("expected/stdout", out)):
        with open(f"{name}/{path}", "wb") as f:
            f.write(text.encode("latin-1"))


def same(line, error=None):
    return (line, [line], error)


# Ordinary lines go through as read: positions 1-5 kept, columns 81 on dropped,
# every byte (8-bit, NUL, lone CR and LF) unchanged.
case("p1_passthrough", [
    same(c((1, "00010"), (6, "H"), (75, "PAYROL"))),
    same(c((1, "00020"), (6, "F"), (7, "INPUT   IP  F  80"), (40, "DISK"))),
    same(c((1, "12345"), (6, "F"), (7, "REPORT  O   F 132"), (40, "PRINTER"))),
    same(""),
    same("// LOAD PROGRAM"),
    same(c((1, "ABCDE"), (6, "C*"), (8, "A COMMENT LINE"))),
    same(c((1, "00070"), (6, "C"), (18, "FIELDA"), (28, "ADD"), (33, "FIELDB"), (43, "TOTAL"),
           (49, " 92"))),
    (c((6, "I"), (44, "   1   5"), (53, "EMPNO")) + "      ",
     [c((6, "I"), (44, "   1   5"), (53, "EMPNO"))], None),
    (c((6, "C"), (18, "A"), (28, "MOVE"), (33, "B"), (43, "C"), (75, "IDENT1")).ljust(80) + "X" * 176,
     [c((6, "C"), (18, "A"), (28, "MOVE"), (33, "B"), (43, "C"), (75, "IDENT1"))], None),
    same(c((6, "C*"), (8, "caf\xe9 \x00 \x01 \xff END"))),
    same("     C* CR\rLF\nEND"),
    same(c((1, "1234X"), (6, "C"), (28, "SETON"), (54, "LR"))),
])

# Tabs are expanded to stops of 8 before any column is read; the console
# shows a line in error as it was read.
case("p1_tabs", [
    ("     C\tA", [c((6, "C"), (9, "A"))], None),
    ("AB\tC", ["AB      C"], None),
    ("12345678\t\tX", [c((1, "12345678"), (25, "X"))], None),
    ("     C*\t   ", ["     C*"], None),
    ("\t" * 9 + "ABCDEFGHIJ", [c((73, "ABCDEFGH"))], None),
    ("     C\t\t A\t   ADD  B\t  C", [c((6, "C"), (18, "A"), (28, "ADD"), (33, "B"), (43, "C"))], None),
    ("    +C\tBADWORD", [c((6, "C"), (9, "BADWORD")), err_c(16, 7)], 16),
    ("\t+C\tIF A EQ B", [c((9, "+C"), (17, "IF A EQ B"))], None),
    ("    +C\t IF A EQ B", [c((5, "+C"), (10, "IF A EQ B"))], None),
    ("    +C\t ENDIF", [c((5, "+C"), (10, "ENDIF"))], None),
])

# Structured statements go on unchanged; a condition ending in AND or OR
# goes on in the next statement line, comment lines may stand between.
case("p1_structured", [
    same(st("IF A EQ B AND")),
    same(c((6, "C*"), (8, "THE CONDITION GOES ON"))),
    same(st("   C EQ D")),
    (st("   ADD 1 COUNT"), [c((1, "0004-C"), (18, "COUNT"), (28, "ADD"), (33, "1"), (43, "COUNT"))], None),
    same(st("ENDIF")),
    same(st("IF X EQ Y OR")),
    (c((6, "C"), (18, "Z"), (28, "ADD"), (33, "1"), (43, "Z")),
     [c((6, "C"), (18, "Z"), (28, "ADD"), (33, "1"), (43, "Z")), err_c(14, 7)], 14),
    (c((6, "C"), (18, "Z"), (28, "ADD"), (33, "2"), (43, "Z")),
     [c((6, "C"), (18, "Z"), (28, "ADD"), (33, "2"), (43, "Z")), err_c(14, 8)], 14),
    same(st("   W EQ V")),
    same(st("ENDIF")),
    (st("IF A EQ B AND ANDDO ADD X Y"), [c((6, "C"), (8, "IF A EQ B AND ANDDO ADD X Y")), err_c(15, 11)], 15),
    # An analyser error on a structured statement: the statement still goes
    # on for phase two, then the echo and the error line follow.
    (st("IF A EQ B AND C EQ D"),
     [st("IF A EQ B AND C EQ D"), c((6, "C"), (8, "IF A EQ B AND C EQ D")), err_c(1, 12)], 1),
    same(st("ENDIF")),
    same(st("SELECT")),
    same(st("CASE CODE EQ 'A'")),
    same(st("ENDSEL")),
    same(st("DO 10 TIMES")),
    (st("EXITDO"), [c((1, "0018-C"), (28, "GOTO"), (33, "&ENDDO"))], None),
    same(st("ENDDO")),
    same(st("LOOP")),
    same(st("EXITIF N GT 9")),
    same(st("ENDLOOP")),
    same(c((6, "C"), (18, "A"), (28, "ADD"), (33, "B"), (43, "C"))),
])

# The three error line variants, after the most recent I, O or other
# record; the echo has column 5 blank, except on a "**" line.
case("p1_errors", [
    same(c((6, "F"), (7, "INPUT   IP  F  80"), (40, "DISK"))),
    same(c((6, "I"), (7, "INPUT   AA  01"))),
    (st("BADNAME", "I"), [c((6, "I"), (8, "BADNAME")), err_i(16, 3)], 16),
    same(c((6, "CL1"), (18, "A"), (28, "ADD"), (33, "B"), (43, "C"))),
    (st("MEND"), [c((6, "C"), (8, "MEND")), err_c(17, 5, "L1")], 17),
    (st("A B C D E F G H I J K L M N O"), [c((6, "C"), (8, "A B C D E F G H I J K L M N O")), err_c(2, 6, "L1")], 2),
    (st("MOVE 'ABCDEFGHIJK' X"), [c((6, "C"), (8, "MOVE 'ABCDEFGHIJK' X")), err_c(3, 7, "L1")], 3),
    (st("ADD A B EOF-50"), [c((6, "C"), (8, "ADD A B EOF-50")), err_c(7, 8, "L1")], 7),
    (st("READ FILE EQ-50"), [c((6, "C"), (8, "READ FILE EQ-50")), err_c(8, 9, "L1")], 8),
    same(c((6, "O"), (7, "REPORT  D 1      01"))),
    (st("NOSUCH 1 2", "O"), [c((6, "O"), (8, "NOSUCH 1 2")), err_o(16, 11)], 16),
    ("** COPY '12345678901", ["** COPY '12345678901", err_o(3, 12)], 3),
    same("0001+C IF A EQ B"),
])


def gen(rec, level, *pieces):
    """A generated calculation line of record `rec`: "-C" and the control level."""
    return c((1, f"{rec:04d}-C" + level), *pieces)


# The directives phase one carries out itself, the extra lines of READ
# with EOF-nn and LOKUP with USING, and free-form operations.
bits = [gen(17, "SR", (10, f"{k + 1:02d}"), (28, f"BITON'{k}'"), (43, "BIGX"), (51, "1")) for k in range(8)]
tests = [gen(18, "SR", (28, f"TESTB'{k}'"), (43, "BIGX"), (58, f"{k + 1:02d}")) for k in range(8)]
case("p1_directives", [
    same(c((6, "I"), (7, "INPUT   AA  01"))),
    same(c((6, "I"), (44, "   1  10"), (53, "CODE"))),
    (st("DS AMT 5 2 P", "I"), [c((6, "I"), (43, "P  11  152AMT"))], None),
    (st("DS QTY 3", "I"), [c((6, "I"), (44, "  16  18"), (53, "QTY"))], None),
    same(st("LEVEL L1")),
    (st("ADD A B"), [gen(6, "L1", (18, "B"), (28, "ADD"), (33, "A"), (43, "B"))], None),
    same(st("LEVEL USING 50")),
    (st("READ INFILE"), [gen(8, "", (28, "READ"), (33, "INFILE"), (58, "50"))], None),
    same(st("LEVEL L2 USING 51")),
    (st("READ INFILE EOF-60"), [gen(10, "L2", (28, "SETOF"), (54, "60")),
                                gen(10, "L2", (28, "READ"), (33, "INFILE"), (58, "60"))], None),
    (st("SRCH LOKUP TAB USING X"), [gen(11, "L2", (28, "Z-ADD1"), (43, "X")),
                                    gen(11, "L2", (18, "SRCH"), (28, "LOKUP"), (33, "TAB,X"), (58, "51"))], None),
    (st("CALC BEGSR SAVE 50 51"), [gen(12, "SR", (18, "CALC"), (28, "BEGSR")),
                                   gen(12, "SR", (28, "BITOF'01234567'CALCX"), (51, "1")),
                                   gen(12, "SR", (10, "50"), (28, "BITON'0'"), (43, "CALCX"), (51, "1")),
                                   gen(12, "SR", (10, "51"), (28, "BITON'1'"), (43, "CALCX"), (51, "1"))], None),
    (st("ADD 1 COUNT"), [gen(13, "SR", (18, "COUNT"), (28, "ADD"), (33, "1"), (43, "COUNT"))], None),
    (st("FINI ENDSR"), [gen(14, "SR", (18, "FINI"), (28, "TAG")),
                        gen(14, "SR", (28, "TESTB'0'"), (43, "CALCX"), (58, "50")),
                        gen(14, "SR", (28, "TESTB'1'"), (43, "CALCX"), (58, "51")),
                        gen(14, "SR", (28, "ENDSR"))], None),
    (st("SUBR2 BEGSR"), [gen(15, "SR", (18, "SUBR2"), (28, "BEGSR"))], None),
    (st("DONE ENDSR"), [gen(16, "SR", (18, "DONE"), (28, "TAG")), gen(16, "SR", (28, "ENDSR"))], None),
    (st("BIG BEGSR SAVE 01 02 03 04 05 06 07 08 09"),
     [gen(17, "SR", (18, "BIG"), (28, "BEGSR")), gen(17, "SR", (28, "BITOF'01234567'BIGX"), (51, "1"))]
     + bits + [c((6, "C"), (8, "BIG BEGSR SAVE 01 02 03 04 05 06 07 08 09")), err_c(99, 17, "SR")], 99),
    (st("ENDSR"), tests + [gen(18, "SR", (28, "ENDSR"))], None),
    (st("SETON 50 51 52 53"), [gen(19, "SR", (28, "SETON"), (54, "505152")),
                               gen(19, "SR", (28, "SETON"), (54, "53"))], None),
    # A statement line holding only a comment (a lone period before it):
    # a calculation comment line, no control level, &CDATE still put in.
    (st(". THIS LINE HOLDS ONLY A COMMENT"), [c((1, "0020-C*"), (10, "THIS LINE HOLDS ONLY A COMMENT"))], None),
    (st(". WRITTEN &CDATE"), [c((1, "0021-C*"), (10, "WRITTEN 111423"))], None),
    same(c((6, "O"), (7, "REPORT  D 1      01"))),
    (st("DD CODE 1 3", "O"), [c((6, "O"), (32, "CODE"), (40, "   3"))], None),
    (st("DS TOTAL 7", "O"), [c((6, "O"), (32, "TOTAL"), (40, "  10"))], None),
])

# The pass-through fix-ups, and comment lines, which keep their text and
# set nothing but still get &PGMID and &CDATE.
case("p1_fixups", [
    same(c((6, "H"), (75, "MYPROG"))),
    same(c((6, "F"), (7, "REPORT  O   F 132"), (40, "PRINTER"))),
    same(c((6, "F"), (7, "SCREEN  CD  F  80"), (40, "WORKSTN"))),
    same(c((6, "F*"), (8, "OLD    O   F 132"), (40, "PRINTER"))),
    (c((6, "C"), (28, "DEBUG")), [c((6, "C"), (28, "DEBUG"), (33, "REPORT"))], None),
    (c((6, "C"), (28, "DSPLY")), [c((6, "C"), (28, "DSPLY"), (33, "SCREEN"))], None),
    (c((6, "C"), (28, "ACQ"), (33, "XXXXXXXX")), [c((6, "C"), (28, "ACQ"), (33, "SCREEN X"))], None),
    (c((6, "C"), (28, "REL")), [c((6, "C"), (28, "REL"), (33, "SCREEN"))], None),
    (c((6, "C"), (18, "KEY"), (28, "CHAIN"), (33, "MASTER")),
     [c((6, "C"), (18, "KEY"), (28, "CHAIN"), (33, "MASTER"), (54, "L9"))], None),
    same(c((6, "C"), (18, "KEY"), (28, "CHAIN"), (33, "MASTER"), (54, "50"))),
    (c((6, "C"), (28, "READ"), (33, "INFILE")), [c((6, "C"), (28, "READ"), (33, "INFILE"), (58, "L9"))], None),
    same(c((6, "C"), (18, "X"), (28, "LOKUP"), (33, "ARR"), (56, "51"))),
    (c((6, "C"), (18, "X"), (28, "LOKUP"), (33, "ARR")),
     [c((6, "C"), (18, "X"), (28, "LOKUP"), (33, "ARR"), (58, "L9"))], None),
    (c((6, "CSR"), (18, "EXIT"), (28, "ENDSR")),
     [c((1, "0014"), (6, "CSR"), (18, "EXIT"), (28, "TAG")), c((6, "CSR"), (28, "ENDSR"))], None),
    same(c((6, "C*"), (28, "DEBUG"), (33, "OLDREP"))),
    same(c((6, "C*"), (18, "KEY"), (28, "CHAIN"), (33, "MASTER"))),
    same(c((6, "C*"), (28, "READ"), (33, "INFILE"))),
    same(c((6, "C*"), (28, "EXSR"), (33, "SREDIT"))),
    same(c((6, "C*"), (18, "OLDTAG"), (28, "ENDSR"))),
    (c((6, "C*"), (18, "&PGMID IS THE PROGRAM")), [c((6, "C*"), (18, "MYPROG IS THE PROGRAM"))], None),
    (c((6, "C"), (28, "MOVE"), (33, "'&CDATE'"), (43, "DATE")),
     [c((6, "C"), (28, "MOVE"), (33, "'111423'"), (43, "DATE"))], None),
    (c((6, "C"), (28, "MOVE"), (33, "&PGMID"), (43, "NAME"), (50, "&CDATE")),
     [c((6, "C"), (28, "MOVE"), (33, "MYPROG"), (43, "NAME"), (50, "&CDATE"))], None),
    same(c((6, "C"), (28, "MOVE"), (33, "&FOO"), (43, "&PGMID"))),
    same(c((6, "CL1"), (18, "A"), (28, "ADD"), (33, "B"), (43, "C"))),
    (st("Z-ADD 0 COUNT"), [gen(25, "L1", (28, "Z-ADD"), (33, "0"), (43, "COUNT"))], None),
    same(c((6, "CAN"), (10, "02"), (18, "A"), (28, "ADD"), (33, "B"), (43, "C"))),
    (st("DSPLY MSG"), [gen(27, "L1", (18, "MSG"), (28, "DSPLY"), (33, "SCREEN"))], None),
    (c((6, "C*"), (8, "THE END &CDATE")), [c((6, "C*"), (8, "THE END 111423"))], None),
    same(c((6, "I"), (7, "INPUT   AA  01"))),
    same(c((6, "I*"), (48, "  99"))),
    same(c((6, "O*"), (9, "A COMMENTED OUTPUT LINE"))),
    (st("DS F1 4", "I"), [c((6, "I"), (44, "   1   4"), (53, "F1"))], None),
    (st("DS F2 2", "I"), [c((6, "I"), (44, "   5   6"), (53, "F2"))], None),
])

# The compile-time data section: from the first "**" on, lines go through
# unchanged but for &PGMID and &CDATE, "+" lines included.
case("p1_datasection", [
    same(c((6, "H"), (75, "DATAPG"))),
    same(c((6, "C"), (28, "SETON"), (54, "LR"))),
    same("**"),
    same("0001+C IF A EQ B"),
    ("ABCDEFG &PGMID", ["ABCDEFG DATAPG"], None),
    ("     C* &CDATE", ["     C* 111423"], None),
    same(c((6, "C"), (28, "DEBUG"))),
    same(c((6, "C"), (18, "KEY"), (28, "CHAIN"), (33, "MASTER"))),
    same(c((6, "O"), (40, "  10"), (44, "+"))),
    same("**  SECOND"),
    ("A\tB", ["A       B"], None),
    ("    +C &PGMID", ["    +C DATAPG"], None),
])
