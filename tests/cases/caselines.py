"""Pieces shared by the phase-one case writers (make_p1*_cases.py): the
banner, the commands that make the member library and run krvscan, and
lines built from (column, text) pieces."""

BANNER = "KRV Version 1.0 Copyright (C) 2026 by the KRV developers: structured RPG II"


def cmd(quiet_loader):
    """The case's commands: the library from COPYIN.DAT, renamed MACROS, then krvscan."""
    load = "copyexs >/dev/null" if quiet_loader else "copyexs"
    return load + "\nmv COPYO.DBF MACROS.DBF\nmv COPYO.NDX MACROS.NDX\nkrvscan\n"


def c(*pieces):
    """A line from (column, text) pieces, trailing blanks dropped."""
    line = []
    for col, text in pieces:
        at = col - 1
        if len(line) < at + len(text):
            line += [" "] * (at + len(text) - len(line))
        line[at:at + len(text)] = text
    return "".join(line).rstrip(" ")


def st(text, form="C", col=8):
    """A statement line: "+" in column 5, the form type, the text from column 8."""
    return c((5, "+" + form), (col, text))


def err_c(n, rec, level=""):
    """The C error line after a line in error: MOVE 'ERR# 1nn'#rrrr."""
    return c((1, "K R VC" + level), (28, f"MOVE 'ERR# 1{n:02d}'#{rec:04d}"))


def err_i(n, rec):
    """The I error line: #1nn in the from-position, 9999, #rrrr."""
    return c((1, "K R VI"), (44, f"#1{n:02d}9999#{rec:04d}"))


def err_o(n, rec):
    """The O error line: #rrrr as the field name, 9999, 'ERR# 1nn'."""
    return c((1, "K R VO"), (32, f"#{rec:04d}"), (40, f"9999 'ERR# 1{n:02d}'"))
