#!/bin/sh
# Every example of the language manual is a test case: docs/manual.md holds
# pairs of fenced blocks, a source ("rpg source", optionally preceded by its
# members, "rpg members", in COPYIN.DAT form) and its translation
# ("rpg translation", OUTPUT.DAT as krvlogic writes it). Each source is
# translated in a scratch directory (copyexs loads the members, or an empty
# library; krvscan; krvlogic) and OUTPUT.DAT must equal the translation, so
# that the manual cannot drift from the programs.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
exec python3 - "$build/bin" "$src/docs/manual.md" <<'PY'
import os, re, subprocess, sys, tempfile

bindir, manual = sys.argv[1], sys.argv[2]
text = open(manual, encoding="utf-8").read()
blocks = re.findall(r"^```rpg (source|translation|members)\n(.*?)^```$", text, re.S | re.M)

def crlf(body):
    return "".join(line + "\r\n" for line in body.rstrip("\n").split("\n")).encode("latin-1")

def run(prog, cwd):
    subprocess.run([os.path.join(bindir, prog)], cwd=cwd, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"))

failures = examples = 0
members = None
source = None
for kind, body in blocks:
    if kind == "members":
        members = body
        continue
    if kind == "source":
        if source is not None:
            print("FAIL: a source without its translation:\n" + source)
            failures += 1
        source = body
        continue
    if source is None:
        print("FAIL: a translation without its source:\n" + body)
        failures += 1
        continue
    examples += 1
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, "COPYIN.DAT"), "wb").write(crlf(members) if members else b"")
        open(os.path.join(work, "SOURCE.DAT"), "wb").write(crlf(source))
        run("copyexs", work)
        os.rename(os.path.join(work, "COPYO.DBF"), os.path.join(work, "MACROS.DBF"))
        os.rename(os.path.join(work, "COPYO.NDX"), os.path.join(work, "MACROS.NDX"))
        run("krvscan", work)
        run("krvlogic", work)
        got = open(os.path.join(work, "OUTPUT.DAT"), "rb").read().decode("latin-1")
    got = got.rstrip("\x1a").replace("\r\n", "\n")
    want = body
    if got != want:
        failures += 1
        print("FAIL: the translation of this source differs from the manual:")
        print(source)
        print("--- the manual says:")
        print(want, end="")
        print("--- krvlogic wrote:")
        print(got, end="")
    members = source = None
if source is not None:
    print("FAIL: a source without its translation:\n" + source)
    failures += 1
if examples == 0:
    print("FAIL: no examples found in " + manual)
    failures += 1
if failures:
    sys.exit(1)
print("manual: every example translates as the manual shows")
PY
