#!/usr/bin/env python3
"""Writes the phase-one member cases p1m_*: macro definitions, calls, COPY and
"** COPY", nesting, library subroutines and repeated output groups. For each
SOURCE.DAT line the records krvscan must write to RPGPGM.DAT, and what the
console shows for it, are worked out by hand from the rules; the console bytes
follow from those: start line, banner, then for each record its progress line
(the record number and the member record number left by the record before),
a progress line for each member record read and two lines for each error.
Run from tests/cases."""
import os

from caselines import BANNER, c, cmd, err_c, err_i, err_o, st

from expected_library import dbf

CMD = cmd(True)


def comment(text, form="C"):
    """A call kept as a comment: column 5 blank, "*" in column 7."""
    return c((6, form + "*"), (8, text))


def echo(text, form="C"):
    """The echo of a statement line in error: column 5 blank."""
    return c((6, form), (8, text))


def m(rec, *pieces):
    """A line taken from a member: the record number and "/" over 1-5."""
    return c(*pieces, (1, f"{rec:04d}/"))


def gen(rec, *pieces, mark="/", level=""):
    """A generated calculation line: "/" inside a member, "-" outside."""
    return c((1, f"{rec:04d}{mark}C" + level), *pieces)


def out(rec, ind, *pieces):
    """A generated output line of a group: "-O", the indicator in 23-25."""
    return c((1, f"{rec:04d}-O"), (23, ind), *pieces)


def library_record(line, name, number):
    return line.ljust(80)[:80] + name.ljust(8) + f"{number:04d}" + "    "


def write(path, text):
    with open(path, "wb") as f:
        f.write(text if isinstance(text, bytes) else text.encode("latin-1"))


def case(name, rows, copyin=(), end=((), ()), macros=None):
    """rows: (SOURCE.DAT line, [records written], [console items], member
    record number left for the next progress line (default: the last read)).
    A console item is a member record number read (its progress line), or
    ("E", n) for an error report of the record (("E", n, text) when the text
    shown is not the record as read). `end` holds the records and console
    items of the end of the run."""
    os.makedirs(name + "/expected", exist_ok=True)
    source = "".join(r[0] + "\r\n" for r in rows)
    records = [rec for r in rows for rec in r[1]] + list(end[0])
    screen = "\r\n" + BANNER + "\r\n"
    left = 0

    def show(i, text, items):
        s = ""
        for item in items:
            if isinstance(item, int):
                s += f"{i:04d}:{item:04d}\r"
            else:
                shown = item[2] if len(item) > 2 else text
                s += shown[:74].rstrip(" ") + "\r\n" + f"ERROR 1{item[1]:02d}\r\n"
        return s

    for i, row in enumerate(rows, 1):
        line, _, items = row[:3]
        screen += f"{i:04d}:{left:04d}\r" + show(i, line, items)
        reads = [x for x in items if isinstance(x, int)]
        left = row[3] if len(row) > 3 else (reads[-1] if reads else 0)
    screen += show(len(rows), rows[-1][0] if rows else "", end[1])
    write(f"{name}/SOURCE.DAT", source)
    write(f"{name}/COPYIN.DAT", "".join(l + "\r\n" for l in copyin))
    write(f"{name}/cmd", CMD)
    write(f"{name}/expected/RPGPGM.DAT", "".join(r + "\r\n" for r in records) + "\x1a")
    write(f"{name}/expected/stdout", screen)
    if macros is not None:
        write(f"{name}/expected/MACROS.DBF", dbf(macros))


# A macro defined in SOURCE.DAT and called three times: with parameters, with
# "*" against the defaults, and with the defaults alone. The definition
# writes nothing; MACROS gets the MACRO line, the body lines and an end record.
define = [
    c((6, "H"), (75, "MACPGM")),
    st("ADDIT MACRO 1 TOTAL"),
    c((1, "0003"), (6, "C"), (28, "ADD"), (33, "&1"), (43, "&2")),
    st("MOVE &2 &3"),
    st("MEND"),
]
case("p1m_define_and_call", [
    (define[0], [define[0]], []),
    (define[1], [], [], 1),
    (define[2], [], [], 2),
    (define[3], [], [], 3),
    (define[4], [], [], 4),
    # &1 and &2 start where the references began; in MOVE &2 &3 the value
    # COUNT is longer than its room and pushes &3 on, which then takes SAVED.
    (st("ADDIT 5 COUNT SAVED"),
     [comment("ADDIT 5 COUNT SAVED"),
      m(6, (6, "C"), (28, "ADD"), (33, "5"), (43, "COUNT")),
      gen(6, (28, "MOVE"), (33, "COUNT"), (43, "SAVED"))], [1, 2, 3, 4]),
    # "*" leaves a parameter empty even against its default.
    (st("ADDIT * * X"),
     [comment("ADDIT * * X"),
      m(7, (6, "C"), (28, "ADD")),
      gen(7, (28, "MOVE"), (33, "X"))], [1, 2, 3, 4]),
    # The defaults of the MACRO line fill the parameters the call leaves out.
    (st("ADDIT"),
     [comment("ADDIT"),
      m(8, (6, "C"), (28, "ADD"), (33, "1"), (43, "TOTAL")),
      gen(8, (28, "MOVE"), (33, "TOTAL"))], [1, 2, 3, 4]),
], macros=[library_record(c((5, "+C"), (8, "ADDIT MACRO 1 TOTAL")), "ADDIT", 1),
           library_record(c((6, "C"), (28, "ADD"), (33, "&1"), (43, "&2")), "ADDIT", 2),
           library_record(st("MOVE &2 &3"), "ADDIT", 3),
           library_record("$$$", "ADDIT", 4)])

# A body line of another form type ends the definition with error 11 (shown
# as it stands after tab expansion); the MEND after it is then a statement
# outside any member. A definition still open at the end of SOURCE.DAT gets
# its end record and error 12, reported with its MACRO line.
case("p1m_define_errors", [
    (st("BAD MACRO"), [], [], 1),
    (c((6, "A"), (8, "ANY TYPE")), [], [], 2),
    ("     I\tX", [c((6, "I"), (9, "X")), err_c(11, 3)], [("E", 11, c((6, "I"), (9, "X")))], 2),
    (st("MEND"), [echo("MEND"), err_c(17, 4)], [("E", 17)]),
    (st("LEFT MACRO"), [], [], 1),
    (c((6, "C"), (28, "SETON"), (54, "LR")), [], [], 2),
], end=([echo("LEFT MACRO"), err_c(12, 5)], [("E", 12, st("LEFT MACRO"))]),
    macros=[library_record(st("BAD MACRO"), "BAD", 1),
            library_record(c((6, "A"), (8, "ANY TYPE")), "BAD", 2),
            library_record(st("LEFT MACRO"), "LEFT", 1),
            library_record(c((6, "C"), (28, "SETON"), (54, "LR")), "LEFT", 2),
            library_record("$$$", "LEFT", 3)])

# Members loaded by copyexs: selection by the caller's form type, the prefix
# from the prototype and from the call, "?" references, a nested call, error
# 20 one level deeper, a missing COPY inside and outside a member (21), MEND
# inside a member, a call that takes no line (10), and "** COPY" in the data
# section, which brings the member's data part from its "**" line.
copyin = [
    c((5, "+A"), (8, "CUSTIN MACRO PREFIX-W")),
    c((6, "I"), (7, "CUSTFILE"), (15, "AA"), (19, "01")),
    c((6, "I"), (44, "   1   6"), (53, "CUSTNO")),
    c((6, "I"), (44, "   7  26"), (53, "NAME")),
    c((6, "C"), (28, "READ"), (33, "CUSTFILE")),
    c((6, "O"), (32, "CUSTNO"), (40, "  10")),
    st("ROUND MACRO"),
    c((5, "+C"), (8, "MULT"), (13, "?1"), (16, "?2"), (19, "?1"), (22, "5.2H")),
    st("OUTER MACRO"),
    c((6, "C"), (28, "Z-ADD"), (33, "0"), (43, "N")),
    st("INNER"),
    st("COPY NOSUCH"),
    c((6, "C"), (28, "ADD"), (33, "1"), (43, "N")),
    st("MEND"),
    c((6, "C"), (28, "SUB"), (33, "1"), (43, "N")),
    st("INNER MACRO"),
    c((6, "C"), (28, "MOVE"), (33, "'IN'"), (43, "X")),
    st("DEEP"),
    st("DEEP MACRO"),
    c((6, "C"), (28, "MOVE"), (33, "'DEEP'"), (43, "X")),
    st("TABLES MACRO"),
    c((6, "C"), (28, "MOVEA"), (33, "TAB"), (43, "ARR")),
    "**",
    "0012003400560078",
    "VALUE &1 END",
    "**  TABLE2",
    "ABC",
]
case("p1m_copy", [
    (c((6, "H"), (75, "CPYPGM")), [c((6, "H"), (75, "CPYPGM"))], []),
    (c((6, "F"), (7, "CUSTFILE IP  F  80"), (40, "DISK")),
     [c((6, "F"), (7, "CUSTFILE IP  F  80"), (40, "DISK"))], []),
    # Called from an I line: the I lines and the "A" line (the MACRO line,
    # which only gives its defaults); PREFIX-W of the prototype replaces the
    # first character of field names of four characters or more.
    (st("CUSTIN", "I"),
     [comment("CUSTIN", "I"),
      m(3, (6, "I"), (7, "CUSTFILE"), (15, "AA"), (19, "01")),
      m(3, (6, "I"), (44, "   1   6"), (53, "WUSTNO")),
      m(3, (6, "I"), (44, "   7  26"), (53, "WAME"))], [1, 2, 3, 4, 5, 6, 7]),
    # "?" references: AMT fills the room of ?1 exactly and moves the next
    # reference on by one blank; 1.05 is longer than its room.
    (st("COPY ROUND AMT 1.05"),
     [comment("COPY ROUND AMT 1.05"),
      gen(4, (18, "AMT"), (28, "MULT"), (33, "1.05"), (43, "AMT"), (49, "  52H"))], [1, 2, 3]),
    # OUTER calls INNER, whose call of DEEP is error 20; COPY NOSUCH inside
    # OUTER is error 21 and OUTER goes on; MEND ends OUTER (the next record
    # read is 0999), so its SUB line is never read.
    (st("OUTER"),
     [comment("OUTER"),
      m(5, (6, "C"), (28, "Z-ADD"), (33, "0"), (43, "N")),
      m(5, (6, "C"), (28, "MOVE"), (33, "'IN'"), (43, "X")),
      m(5, (6, "C"), (8, "DEEP")), err_c(20, 5),
      m(5, (6, "C"), (8, "COPY NOSUCH")), err_c(21, 5),
      m(5, (6, "C"), (28, "ADD"), (33, "1"), (43, "N"))],
     [1, 2, 3, 1, 2, 3, ("E", 20), 4, 4, ("E", 21), 5, 6, 999]),
    (st("COPY NOSUCH"), [comment("COPY NOSUCH"), echo("COPY NOSUCH"), err_c(21, 6)], [("E", 21)]),
    # SELECT-F: CUSTIN has no F line (its "A" line goes with I and O only).
    (st("COPY CUSTIN SELECT-F"),
     [comment("COPY CUSTIN SELECT-F"), echo("COPY CUSTIN SELECT-F"), err_c(10, 7)],
     [1, 2, 3, 4, 5, 6, 7, ("E", 10)]),
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")), [c((6, "O"), (7, "REPORT  D  1"), (24, "01"))], []),
    # PREFIX-X of the call wins over the prototype's PREFIX-W.
    (st("CUSTIN PREFIX-X", "O"),
     [comment("CUSTIN PREFIX-X", "O"), m(9, (6, "O"), (32, "XUSTNO"), (40, "  10"))],
     [1, 2, 3, 4, 5, 6, 7]),
    # The data part of TABLES from its "**" line; &1 is put in from column 1.
    ("** COPY TABLES X9",
     ["**", "0012003400560078", "VALUE X9 END", "**  TABLE2", "ABC"], [3, 4, 5, 6, 7, 8]),
    ("9999", ["9999"], []),
    # A member without a data part gives no line in the data section. The
    # error lines take the C form: the data line 9999 before them is the most
    # recent record that is not "**", and its column 6 is blank.
    ("** COPY CUSTIN", ["** COPY CUSTIN", err_c(10, 12)], [7, ("E", 10)]),
    ("** COPY NOSUCH", ["** COPY NOSUCH", err_c(21, 13)], [("E", 21)]),
], copyin=copyin)

# Library subroutines called and not defined are added before the first O
# line, in the order of their table: SREDIT (called second) before SRDATE;
# SRSCAN is defined by the program, SRXYZ is no library name, and SRGETN has
# no member (error 16 with the made-up line echoed). Only the C lines of a
# member are taken.
libs = [
    c((5, "+C"), (8, "SREDIT MACRO")),
    c((6, "C"), (18, "SREDIT"), (28, "BEGSR")),
    c((6, "C"), (28, "MOVE"), (33, "'EDITED'"), (43, "MSG")),
    c((6, "C"), (28, "ENDSR")),
    c((5, "+C"), (8, "SRDATE MACRO")),
    c((6, "I"), (44, "   1   6"), (53, "DATE")),
    c((6, "C"), (18, "SRDATE"), (28, "BEGSR")),
    c((6, "C"), (28, "ENDSR")),
    c((5, "+C"), (8, "SRSCAN MACRO")),
    c((6, "C"), (18, "SRSCAN"), (28, "BEGSR")),
]
made_up = lambda name: c((6, "C*"), (9, name))
case("p1m_libsubs", [
    (c((6, "C"), (28, "EXSR"), (33, "SRDATE")), [c((6, "C"), (28, "EXSR"), (33, "SRDATE"))], []),
    (st("EXSR SREDIT"), [gen(2, (28, "EXSR"), (33, "SREDIT"), mark="-")], []),
    (c((6, "C"), (28, "EXSR"), (33, "SRSCAN")), [c((6, "C"), (28, "EXSR"), (33, "SRSCAN"))], []),
    (c((6, "C"), (28, "EXSR"), (33, "SRXYZ")), [c((6, "C"), (28, "EXSR"), (33, "SRXYZ"))], []),
    (c((6, "C"), (28, "EXSR"), (33, "SRGETN")), [c((6, "C"), (28, "EXSR"), (33, "SRGETN"))], []),
    (c((6, "C"), (18, "SRSCAN"), (28, "BEGSR")), [c((6, "C"), (18, "SRSCAN"), (28, "BEGSR"))], []),
    (c((6, "C"), (28, "ENDSR")), [c((6, "C"), (28, "ENDSR"))], []),
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")),
     [made_up("SREDIT"),
      m(8, (6, "C"), (18, "SREDIT"), (28, "BEGSR")),
      m(8, (6, "C"), (28, "MOVE"), (33, "'EDITED'"), (43, "MSG")),
      m(8, (6, "C"), (28, "ENDSR")),
      made_up("SRDATE"),
      m(8, (6, "C"), (18, "SRDATE"), (28, "BEGSR")),
      m(8, (6, "C"), (28, "ENDSR")),
      made_up("SRGETN"), err_c(16, 8),
      c((6, "O"), (7, "REPORT  D  1"), (24, "01"))],
     [1, 2, 3, 4, 5, 1, 2, 3, 4, 5, ("E", 16)]),
], copyin=libs)

# Without an O line and without "**" the library subroutines come at the end
# of the run; a subroutine the source calls only inside a comment is not added.
case("p1m_libsubs_at_end", [
    (c((6, "C"), (28, "EXSR"), (33, "SRDATE")), [c((6, "C"), (28, "EXSR"), (33, "SRDATE"))], []),
    (c((6, "C*"), (28, "EXSR"), (33, "SREDIT")), [c((6, "C*"), (28, "EXSR"), (33, "SREDIT"))], []),
], copyin=libs,
    end=([made_up("SRDATE"), m(2, (6, "C"), (18, "SRDATE"), (28, "BEGSR")), m(2, (6, "C"), (28, "ENDSR"))],
         [1, 2, 3, 4, 5]))

# The first "**" record comes before any O line: the library subroutines
# stand before it, outside the data section.
case("p1m_libsubs_before_data", [
    (c((6, "C"), (28, "EXSR"), (33, "SRDATE")), [c((6, "C"), (28, "EXSR"), (33, "SRDATE"))], []),
    ("**", [made_up("SRDATE"), m(2, (6, "C"), (18, "SRDATE"), (28, "BEGSR")), m(2, (6, "C"), (28, "ENDSR")),
            "**"], [1, 2, 3, 4, 5], 0),  # the record's own line then starts from 0
    (c((6, "C"), (28, "EXSR"), (33, "SREDIT")), [c((6, "C"), (28, "EXSR"), (33, "SREDIT"))], []),
], copyin=libs)

# Repeated output groups. The group's lines are kept as comments ("*" in
# column 7, column 44 blank); its generated lines follow before the next
# ordinary line, a second head, a "**" record or the end of the run.
def grp(*pieces):
    return c((6, "O"), (44, "+"), *pieces)


def grp_comment(*pieces):
    return c((6, "O*"), *pieces)


fields = [grp((40, "  15"), (32, "AMT")), grp((40, "  17"), (45, "'/'"))]
case("p1m_groups", [
    (c((6, "O"), (7, "REPORT  D  1"), (24, "01")), [c((6, "O"), (7, "REPORT  D  1"), (24, "01"))], []),
    # GEN 03 from end position 10: AMT ends at 15 and '/' at 17, widths 6
    # and 2, so one repetition is 8 columns wide.
    (grp((32, "GEN03"), (40, "  10")), [grp_comment((32, "GEN03"), (40, "  10"))], []),
    (fields[0], [grp_comment((32, "AMT"), (40, "  15"))], []),
    (fields[1], [grp_comment((40, "  17"), (45, "'/'"))], []),
    (c((6, "O"), (40, "  50"), (45, "'TOTAL'")),
     [out(5, "", (32, "AMT,01"), (40, "  15")), out(5, "", (40, "  17"), (45, "'/'")),
      out(5, "", (32, "AMT,02"), (40, "  23")), out(5, "", (40, "  25"), (45, "'/'")),
      out(5, "", (32, "AMT,03"), (40, "  31")), out(5, "", (40, "  33"), (45, "'/'")),
      c((6, "O"), (40, "  50"), (45, "'TOTAL'"))], []),
    # N50 for the first repetition, N51 for the second; the blank field
    # line (neither name nor constant) moves QTY on by its width, 3, but is
    # not written; the edit code and blank-after code go with each field.
    (grp((23, "N50"), (32, "GEN02"), (40, "   1")), [grp_comment((23, "N50"), (32, "GEN02"), (40, "   1"))], []),
    (grp((32, "QTY"), (38, "ZB"), (40, "   4")), [grp_comment((32, "QTY"), (38, "ZB"), (40, "   4"))], []),
    (grp((40, "   7")), [grp_comment((40, "   7"))], []),
    (grp((32, "CODE"), (40, "   9")), [grp_comment((32, "CODE"), (40, "   9"))], []),
    # A second head expands the first group before it starts; indicator 00
    # gives no indicator; four letters leave one digit of the index.
    (grp((23, " 00"), (32, "GEN02"), (40, "  61")),
     [out(10, "N50", (32, "QTY,01"), (38, "ZB"), (40, "   4")),
      out(10, "N50", (32, "CODE,0"), (40, "   9")),
      out(10, "N51", (32, "QTY,02"), (38, "ZB"), (40, "  13")),
      out(10, "N51", (32, "CODE,0"), (40, "  18")),
      grp_comment((23, " 00"), (32, "GEN02"), (40, "  61"))], []),
    (grp((32, "X"), (40, "  62")), [grp_comment((32, "X"), (40, "  62"))], []),
], end=([out(11, "", (32, "X,01"), (40, "  62")), out(11, "", (32, "X,02"), (40, "  64"))], []))

# More than 24 field lines: the 25th is reported (error 22) and not stored;
# the group is expanded with its first 24 entries. A "**" record expands a
# pending group before the data section opens.
many = [(grp((32, "F"), (40, f"{n:4d}")), [grp_comment((32, "F"), (40, f"{n:4d}"))], [])
        for n in range(1, 25)]
case("p1m_group_limit", [
    (grp((32, "GEN01"), (40, "   1")), [grp_comment((32, "GEN01"), (40, "   1"))], []),
] + many + [
    (grp((32, "G"), (40, "  25")),
     [grp_comment((32, "G"), (40, "  25")), grp_comment((32, "G"), (40, "  25")), err_o(22, 26)], [("E", 22)]),
    ("**", [out(27, "", (32, "F,01"), (40, f"{n:4d}")) for n in range(1, 25)] + ["**"], []),
])
