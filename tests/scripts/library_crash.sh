#!/usr/bin/env bash
# A member library update killed at random instants: copyex bringing a
# library of 25,000 records up to date, copyexs replacing it, and krvscan
# storing definitions in MACROS, each killed with SIGKILL (sometimes the run that settles the
# journal is killed too). After each kill the next KRV run must find the
# library exactly as it was before the update or exactly as the update
# leaves it, read back whole by dbfread and index_dump, with nothing left
# of the journal.
#   library_crash.sh BUILD-DIR [SOURCE-DIR]; KRV_CRASH_ROUNDS (8) kills per
#   program, KRV_CRASH_SEED (1) for the instants. tools/library_soak.sh runs
#   it long.
set -euo pipefail
build=$1
if ! command -v index_dump >/dev/null; then
  echo "SKIP: index_dump not installed"
  exit 0
fi
if ! /usr/bin/python3 -c 'import dbfread' 2>/dev/null; then
  echo "SKIP: python3-dbfread not installed"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$build/bin" "$work" "${KRV_CRASH_ROUNDS:-8}" "${KRV_CRASH_SEED:-1}" <<'PY'
import os, random, shutil, signal, subprocess, sys, time
import dbfread

bindir, work = os.path.abspath(sys.argv[1]), sys.argv[2]
rounds, seed = int(sys.argv[3]), int(sys.argv[4])
rnd = random.Random(seed)
failures = []

def write_lines(path, rows):
    with open(path, "wb") as f:
        f.write(("\r\n".join(rows) + "\r\n").encode() if rows else b"")

def member(name, lines, verb):
    rows = [f"    +  {name} MACRO"]
    rows += [f"     C           F{i:04d}     {verb}  &1        {name}" for i in range(1, lines)]
    return rows

def run(prog, cwd):
    return subprocess.run([os.path.join(bindir, prog)], cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True)

def pair(d, name):
    return tuple(open(os.path.join(d, name + ext), "rb").read() for ext in (".DBF", ".NDX"))

def readers_agree(d, name):
    """dbfread reads every record, index_dump lists one entry per record in
    key order, each naming a record that carries its key."""
    table = dbfread.DBF(os.path.join(d, name + ".DBF"), raw=True)
    keys = [r["KEY"].decode("latin-1") for r in table]
    out = subprocess.run(["index_dump", os.path.join(d, name + ".NDX"), "x"],
                         capture_output=True, text=True, check=True).stdout
    got = [(line[:12], int(line[12:])) for line in out.splitlines()]
    want = sorted((k, n) for n, k in enumerate(keys, 1))
    return len(keys), got == want

def scenario(label, prog, name, setup, update_input, settle_input, settler=None):
    settler = settler or prog
    base = os.path.join(work, label + "-old")
    os.makedirs(base)
    setup(base)
    old = pair(base, name)
    # The update run to its end, once: the library it leaves.
    done = os.path.join(work, label + "-new")
    shutil.copytree(base, done)
    update_input(done)
    start = time.monotonic()
    r = run(prog, done)
    took = time.monotonic() - start
    assert b"HALT" not in r.stdout, r.stdout
    new = pair(done, name)
    assert old != new
    for d in (base, done):
        n, ok = readers_agree(d, name)
        assert ok and n >= 20000, (d, n)
    seen = {"old": 0, "new": 0}
    for k in range(rounds):
        d = os.path.join(work, f"{label}-{k}")
        shutil.copytree(base, d)
        update_input(d)
        child = subprocess.Popen([os.path.join(bindir, prog)], cwd=d, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rnd.uniform(0, took * 1.1))
        child.send_signal(signal.SIGKILL)
        child.wait()
        # The next run settles what the killed one left; now and then that
        # run is killed as well, and the one after it settles it.
        settle_input(d)
        if rnd.random() < 0.3:
            again = subprocess.Popen([os.path.join(bindir, settler)], cwd=d,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            time.sleep(rnd.uniform(0, 0.02))
            again.send_signal(signal.SIGKILL)
            again.wait()
        r = run(settler, d)
        if b"HALT" in r.stdout:
            failures.append(f"{label} round {k}: the next run halted: {r.stdout[-200:]!r}")
            continue
        now = pair(d, name)
        state = "old" if now == old else "new" if now == new else None
        if state is None:
            failures.append(f"{label} round {k}: the library is neither the old nor the new one")
            continue
        seen[state] += 1
        n, ok = readers_agree(d, name)
        if not ok:
            failures.append(f"{label} round {k}: dbfread and index_dump disagree")
        left = [f for f in os.listdir(d) if f.startswith(name + ".") and
                f.split(".")[1] in ("JNL", "DBT", "NDT", "DBK", "NDK")]
        if left:
            failures.append(f"{label} round {k}: left behind: {left}")
        shutil.rmtree(d)
    print(f"{label}: {rounds} kills, the next run found the old library {seen['old']} times, "
          f"the new one {seen['new']} times (the update takes {took:.3f} s)")

names = [f"M{n:05d}" for n in range(0, 5000, 2)]  # 2,500 members of 10 lines

def library(d):
    rows = []
    for nm in names:
        rows += member(nm, 10, "ADD")
    write_lines(os.path.join(d, "COPYIN.DAT"), rows)
    r = run("copyexs", d)
    assert b"HALT" not in r.stdout

def copyex_update(d):
    # Every member rewritten, every seventh one shorter, and 400 new members
    # between the old names, so pages split all over the index.
    rows = []
    for i, nm in enumerate(names):
        rows += member(nm, 6 if i % 7 == 0 else 10, "SUB")
        if i % 6 == 0:
            rows += member(f"M{int(nm[1:]) + 1:05d}", 12, "MLT")
    write_lines(os.path.join(d, "COPYIN.DAT"), rows)

def empty_copyin(d):
    write_lines(os.path.join(d, "COPYIN.DAT"), [])

def macros(d):
    library(d)
    os.rename(os.path.join(d, "COPYO.DBF"), os.path.join(d, "MACROS.DBF"))
    os.rename(os.path.join(d, "COPYO.NDX"), os.path.join(d, "MACROS.NDX"))

def definitions(d):
    # 300 definitions of 30 lines: half of them redefine members of the
    # library in place, half are new.
    rows = ["     H                                                                    CRASH"]
    for i in range(300):
        nm = names[i * 8] if i % 2 == 0 else f"N{i:05d}"
        rows.append(f"    +C {nm} MACRO 1 TOTAL")
        rows += [f"     C           F{j:04d}     ADD  &1        &2" for j in range(28)]
        rows.append("    +C MEND")
    write_lines(os.path.join(d, "SOURCE.DAT"), rows)

def empty_source(d):
    write_lines(os.path.join(d, "SOURCE.DAT"), [])

scenario("copyex", "copyex", "COPYO", library, copyex_update, empty_copyin)
# copyexs replacing the library; copyex with nothing to load settles it.
scenario("copyexs", "copyexs", "COPYO", library, copyex_update, empty_copyin, "copyex")
scenario("krvscan", "krvscan", "MACROS", macros, definitions, empty_source)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
