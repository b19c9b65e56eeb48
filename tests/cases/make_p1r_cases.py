#!/usr/bin/env python3
"""Writes the phase-one cases p1r_*: the steps of phase one meeting inside
members - errors and continued conditions in member lines, &PGMID and &CDATE
there, field statements after member input lines, a subroutine with SAVE in
a library member, an output group in a member, LEVEL and other statements
in a member, and the library subroutines added while a condition is left
open. For each SOURCE.DAT line the records krvscan must write to RPGPGM.DAT
and what the console shows for it are worked out by hand from the rules.
Run from tests/cases."""
import os

from caselines import BANNER, c, cmd, err_c, err_i, err_o, st

CMD = cmd(True)


def m(rec, *pieces, mark="/"):
    """A line written while a member is expanded: the record number over 1-4
    and "/" in 5 ("+" for a statement phase two translates)."""
    return c(*pieces, (1, f"{rec:04d}{mark}"))


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))


def case(name, rows, copyin):
    """rows: (SOURCE.DAT line, [records written], [console items]). A console
    item is a member record number read (its progress line) or ("E", n) for
    an error report, which shows the SOURCE.DAT record as read. Each record's
    own progress line shows the member record number the record before it
    left (the last one it read, else 0)."""
    os.makedirs(name + "/expected", exist_ok=True)
    screen = "\r\n" + BANNER + "\r\n"
    left = 0
    for i, (line, _, items) in enumerate(rows, 1):
        screen += f"{i:04d}:{left:04d}\r"
        for item in items:
            if isinstance(item, int):
                screen += f"{i:04d}:{item:04d}\r"
            else:
                screen += line[:74].rstrip(" ") + "\r\n" + f"ERROR 1{item[1]:02d}\r\n"
        reads = [x for x in items if isinstance(x, int)]
        left = reads[-1] if reads else 0
    write(f"{name}/SOURCE.DAT", "".join(r[0] + "\r\n" for r in rows))
    write(f"{name}/COPYIN.DAT", "".join(l + "\r\n" for l in copyin))
    write(f"{name}/cmd", CMD)
    write(f"{name}/expected/RPGPGM.DAT", "".join(rec + "\r\n" for r in rows for rec in r[1]) + "\x1a")
    write(f"{name}/expected/stdout", screen)


# Errors and a continued condition inside a member: each error is shown on
# the console with the calling record, and in RPGPGM.DAT the member line
# (column 5 "/") is followed by the error line of the calling record. A
# structured statement keeps its "+", also when it is in error. &PGMID and
# &CDATE are put into member lines and generated lines alike.
case("p1r_member_errors", [
    (c((6, "H"), (75, "PGM001")), [c((6, "H"), (75, "PGM001"))], []),
    (st("ERRS"),
     [c((6, "C*"), (8, "ERRS")),
      m(2, (6, "C"), (28, "MOVE"), (33, "PGM001"), (43, "NAME")),
      m(2, (6, "C"), (28, "MOVE"), (33, "111423"), (43, "DATE")),
      m(2, (6, "C"), (8, "IF A EQ B AND"), mark="+"),
      m(2, (6, "C"), (28, "SETON"), (54, "50")), err_c(14, 2),
      m(2, (6, "C*"), (8, "THE CONDITION GOES ON")),
      m(2, (6, "C"), (8, "   C EQ D"), mark="+"),
      m(2, (6, "C"), (8, "ENDIF"), mark="+"),
      m(2, (6, "C"), (8, "BADWORD X")), err_c(16, 2),
      m(2, (6, "C"), (8, "A B C D E F G H I J K L M N O")), err_c(2, 2),
      m(2, (6, "C"), (8, "IF X EQ 'ABCDEFGHIJK'"), mark="+"),
      m(2, (6, "C"), (8, "IF X EQ 'ABCDEFGHIJK'")), err_c(3, 2)],
     [1, 2, 3, 4, 5, ("E", 14), 6, 7, 8, 9, ("E", 16), 10, ("E", 2), 11, ("E", 3), 12]),
    (c((6, "C"), (28, "SETON"), (54, "LR")), [c((6, "C"), (28, "SETON"), (54, "LR"))], []),
], copyin=[
    st("ERRS MACRO"),
    c((6, "C"), (28, "MOVE"), (33, "&PGMID"), (43, "NAME")),
    st("MOVE &CDATE DATE"),
    st("IF A EQ B AND"),
    c((6, "C"), (28, "SETON"), (54, "50")),
    c((6, "C*"), (8, "THE CONDITION GOES ON")),
    st("   C EQ D"),
    st("ENDIF"),
    st("BADWORD X"),
    st("A B C D E F G H I J K L M N O"),
    st("IF X EQ 'ABCDEFGHIJK'"),
])

# Field statements lay their fields out after the member's input lines, in
# the member (with its prefix on names of four characters or more) and after
# it (the prefix is gone). The error form follows the calling record: I for
# an error in a member called from an I line, O for a call from an O line
# that takes no line (the member has no O line).
case("p1r_member_fields", [
    (c((6, "F"), (7, "INFILE  IP  F  80"), (40, "DISK")),
     [c((6, "F"), (7, "INFILE  IP  F  80"), (40, "DISK"))], []),
    (st("FLDS", "I"),
     [c((6, "I*"), (8, "FLDS")),
      m(2, (6, "I"), (7, "INFILE  AA  01")),
      m(2, (6, "I"), (44, "   1  10"), (53, "ZUSTNO")),
      m(2, (6, "I"), (43, "P  11  152ZMOUNT")),
      m(2, (6, "I"), (44, "  16  18"), (53, "QTY")),
      m(2, (6, "I"), (8, "NOSUCH")), err_i(16, 2)],
     [1, 2, 3, 4, 5, 6, ("E", 16), 7]),
    (st("DS TOTAL 7 0", "I"), [c((6, "I"), (44, "  19  250TOTAL"))], []),
    (st("DD CODE 30 32", "I"), [c((6, "I"), (44, "  30  32"), (53, "CODE"))], []),
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")), [c((6, "O"), (7, "REPORT  D  1"), (24, "01"))], []),
    (st("DS NAME 4", "O"), [c((6, "O"), (32, "NAME"), (40, "   4"))], []),
    (st("FLDS", "O"), [c((6, "O*"), (8, "FLDS")), c((6, "O"), (8, "FLDS")), err_o(10, 7)],
     [1, 2, 3, 4, 5, 6, 7, ("E", 10)]),
], copyin=[
    st("FLDS MACRO PREFIX-Z", "I"),
    c((6, "I"), (7, "INFILE  AA  01")),
    c((6, "I"), (44, "   1  10"), (53, "CUSTNO")),
    st("DS AMOUNT 5 2 P", "I"),
    st("DS QTY 3", "I"),
    st("NOSUCH", "I"),
])


# A library subroutine written with BEGSR SAVE and a labelled ENDSR: its
# lines are generated inside the member ("/"), with control level SR.
def sr(*pieces):
    return c((1, "0002/CSR"), *pieces)


case("p1r_libsub_save", [
    (c((6, "C"), (28, "EXSR"), (33, "SRDATE")), [c((6, "C"), (28, "EXSR"), (33, "SRDATE"))], []),
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")),
     [c((6, "C*"), (9, "SRDATE")),
      sr((18, "SRDATE"), (28, "BEGSR")),
      sr((28, "BITOF'01234567'SRDATX"), (51, "1")),
      sr((10, "50"), (28, "BITON'0'"), (43, "SRDATX"), (51, "1")),
      sr((10, "51"), (28, "BITON'1'"), (43, "SRDATX"), (51, "1")),
      m(2, (6, "CSR"), (28, "MOVE"), (33, "UDATE"), (43, "DATE")),
      sr((18, "FINI"), (28, "TAG")),
      sr((28, "TESTB'0'"), (43, "SRDATX"), (58, "50")),
      sr((28, "TESTB'1'"), (43, "SRDATX"), (58, "51")),
      sr((28, "ENDSR")),
      c((6, "O"), (7, "REPORT  D  1"), (24, "01"))],
     [1, 2, 3, 4, 5]),
], copyin=[
    st("SRDATE MACRO"),
    st("SRDATE BEGSR SAVE 50 51"),
    c((6, "CSR"), (28, "MOVE"), (33, "UDATE"), (43, "DATE")),
    st("FINI ENDSR"),
])

# The library subroutines come before an O line that stands where a
# condition was to go on: the made-up call is no continuation of it, so
# the member is added, and the O line is then reported (error 14).
case("p1r_libsub_open_condition", [
    (c((6, "C"), (28, "EXSR"), (33, "SRDATE")), [c((6, "C"), (28, "EXSR"), (33, "SRDATE"))], []),
    (st("IF A EQ B AND"), [st("IF A EQ B AND")], []),
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")),
     [c((6, "C*"), (9, "SRDATE")),
      m(3, (6, "C"), (18, "SRDATE"), (28, "BEGSR")),
      m(3, (6, "C"), (28, "ENDSR")),
      c((6, "O"), (7, "REPORT  D  1"), (24, "01")), err_o(14, 3)],
     [1, 2, 3, 4, ("E", 14)]),
], copyin=[
    st("SRDATE MACRO"),
    c((6, "C"), (18, "SRDATE"), (28, "BEGSR")),
    c((6, "C"), (28, "ENDSR")),
])


# An output group in a member, its array name a parameter: the group's lines
# are member comments; its generated lines come before the next ordinary
# line of the source, numbered with that line's record.
def out(*pieces):
    return c((1, "0003-O"), *pieces)


case("p1r_member_group", [
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")), [c((6, "O"), (7, "REPORT  D  1"), (24, "01"))], []),
    (st("PRT AMT", "O"),
     [c((6, "O*"), (8, "PRT AMT")),
      m(2, (6, "O*"), (32, "GEN02"), (40, "  10")),
      m(2, (6, "O*"), (32, "AMT"), (40, "  15")),
      m(2, (6, "O*"), (40, "  17"), (45, "'/'"))],
     [1, 2, 3, 4, 5]),
    (c((6, "O"), (40, "  50"), (45, "'TOTAL'")),
     [out((32, "AMT,01"), (40, "  15")), out((40, "  17"), (45, "'/'")),
      out((32, "AMT,02"), (40, "  23")), out((40, "  25"), (45, "'/'")),
      c((6, "O"), (40, "  50"), (45, "'TOTAL'"))], []),
], copyin=[
    st("PRT MACRO", "O"),
    c((6, "O"), (44, "+"), (32, "GEN02"), (40, "  10")),
    c((6, "O"), (44, "+"), (32, "&1"), (40, "  15")),
    c((6, "O"), (44, "+"), (40, "  17"), (45, "'/'")),
])

# Statements in a member: LEVEL keeps its "+" for phase two like the
# structured statements, and its work indicator goes on the READ; a comment
# statement and an exit word give generated lines; MEND ends the member, so
# its last line is never read. Called from a "//" record the member's lines
# keep their own positions 1-4 (generated lines are numbered all the same);
# a "+" in column 8 marks a statement as one in column 5 does.
misc = [
    [(6, "C"), (28, "SETON"), (54, "LR")],
    [(6, "C"), (8, "LEVEL L1 USING 50")],
    [(6, "CL1"), (28, "READ"), (33, "INFILE"), (58, "50")],
    [(6, "C*"), (10, "A COMMENT")],
    [(6, "C"), (8, "DO 3 TIMES")],
    [(6, "CL1"), (28, "GOTO"), (33, "&ENDDO")],
    [(6, "C"), (8, "ENDDO")],
    [(6, "C"), (8, "IF 50 ANDDO ADD 1 N")],
    [(6, "C"), (8, "ENDIF")],
]
marks = ["/", "+", "/", "/", "+", "/", "+", "+", "+"]
generated = [False, False, True, True, False, True, False, False, False]


def misc_lines(rec, control):
    lines = []
    for pieces, mark, gen in zip(misc, marks, generated):
        number = f"{rec:04d}" if gen or not control else "    "
        lines.append(c(*pieces, (1, number + mark)))
    return lines


case("p1r_member_statements", [
    ("//  +C MISC", ["//   C*MISC"] + misc_lines(1, True), list(range(1, 12)) + [999]),
    (c((6, "C"), (8, "+ADD A B")), [c((1, "0002-CL1"), (18, "B"), (28, "ADD"), (33, "A"), (43, "B"))], []),
    (st("MISC"), [c((6, "C*"), (8, "MISC"))] + misc_lines(3, False), list(range(1, 12)) + [999]),
], copyin=[
    st("MISC MACRO"),
    c((6, "C"), (28, "SETON"), (54, "LR")),
    st("LEVEL L1 USING 50"),
    st("READ INFILE"),
    st(". A COMMENT &PGMID"),
    st("DO 3 TIMES"),
    st("EXITDO"),
    st("ENDDO"),
    st("IF 50 ANDDO ADD 1 N"),
    st("ENDIF"),
    st("MEND"),
    c((6, "C"), (28, "SETOF"), (54, "LR")),
])

# Form types of member lines under SELECT-I from a calculation line: the I
# line is taken and keeps its own type, the C line is passed over, and the
# "A" line (written for any form type) takes the caller's type, C.
case("p1r_member_any_type", [
    (st("ADDONE SELECT-I"),
     [c((6, "C*"), (8, "ADDONE SELECT-I")),
      m(1, (6, "C"), (28, "ADD"), (33, "1"), (43, "COUNT")),
      m(1, (6, "I"), (44, "   1   6"), (53, "CUSTNO"))],
     [1, 2, 3, 4, 5]),
], copyin=[
    st("ADDONE MACRO"),
    c((6, "A"), (28, "ADD"), (33, "1"), (43, "COUNT")),
    c((6, "C"), (28, "SUB"), (33, "1"), (43, "COUNT")),
    c((6, "I"), (44, "   1   6"), (53, "CUSTNO")),
])


# Output groups in members called with a prefix: the head keeps its GEN (no
# field name is in it), the field lines get the prefix as any output field
# line does (a name of four characters), and the group comes out in full.
# The prefix comes from the call (PREFIX-X), from the member's prototype
# (PREFIX-W) or from an outer member's call (PREFIX-Y); a group called
# earlier without a prefix changes nothing.
def gen_o(rec, *pieces):
    return c((1, f"{rec:04d}-O"), *pieces)


def group(rec, name):
    """GRP's group: AMT ends at 15 (width 6), the name at 20 (width 5), twice."""
    return [gen_o(rec, (32, "AMT,01"), (40, "  15")), gen_o(rec, (32, name + ",0"), (40, "  20")),
            gen_o(rec, (32, "AMT,02"), (40, "  26")), gen_o(rec, (32, name + ",0"), (40, "  31"))]


def grp_lines(rec, name):
    return [m(rec, (6, "O*"), (32, "GEN02"), (40, "  10")),
            m(rec, (6, "O*"), (32, "AMT"), (40, "  15")),
            m(rec, (6, "O*"), (32, name), (40, "  20"))]


case("p1r_member_group_prefix", [
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")), [c((6, "O"), (7, "REPORT  D  1"), (24, "01"))], []),
    (st("GRP", "O"), [c((6, "O*"), (8, "GRP"))] + grp_lines(2, "QTYS"), [1, 2, 3, 4, 5]),
    (st("GRP PREFIX-X", "O"),
     group(3, "QTYS") + [c((6, "O*"), (8, "GRP PREFIX-X"))] + grp_lines(3, "XTYS"), [1, 2, 3, 4, 5]),
    (st("GRPW", "O"),
     group(4, "XTYS") +
     [c((6, "O*"), (8, "GRPW")),
      m(4, (6, "O*"), (32, "GEN02"), (40, "  10")),
      m(4, (6, "O*"), (32, "WMTS"), (40, "  15"))],
     [1, 2, 3, 4]),
    # WMTS ends at 15 (width 6): 15 and 21. OUTG calls GRP from its record 2.
    (st("OUTG PREFIX-Y", "O"),
     [gen_o(5, (32, "WMTS,0"), (40, "  15")), gen_o(5, (32, "WMTS,0"), (40, "  21")),
      c((6, "O*"), (8, "OUTG PREFIX-Y"))] + grp_lines(5, "YTYS"),
     [1, 2, 1, 2, 3, 4, 5, 3]),
    (c((6, "O"), (40, "  50"), (45, "'TOTAL'")),
     group(6, "YTYS") + [c((6, "O"), (40, "  50"), (45, "'TOTAL'"))], []),
], copyin=[
    st("GRP MACRO", "O"),
    c((6, "O"), (32, "GEN02"), (40, "  10"), (44, "+")),
    c((6, "O"), (32, "AMT"), (40, "  15"), (44, "+")),
    c((6, "O"), (32, "QTYS"), (40, "  20"), (44, "+")),
    st("GRPW MACRO PREFIX-W", "O"),
    c((6, "O"), (32, "GEN02"), (40, "  10"), (44, "+")),
    c((6, "O"), (32, "AMTS"), (40, "  15"), (44, "+")),
    st("OUTG MACRO", "O"),
    st("GRP", "O"),
])
