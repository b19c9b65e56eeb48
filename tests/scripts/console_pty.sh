#!/usr/bin/env bash
# The translators and loaders on a real terminal: a tmux pane runs copyexs,
# krvscan and krvlogic on the shipped example, then krvscan on a source with
# one error, and the test reads what the pane shows: a shorter member name
# leaves nothing of a longer one, each program's last progress line is
# ended and followed by its summary line, and the shell's next output starts
# on a line of its own. (To a file or pipe the console bytes stay as they
# are; the golden cases compare them.) Every wait is bounded.
#   console_pty.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
bin=$build/bin
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (tools/setup.sh test installs it)"
  exit 0
fi
export LC_ALL=C.UTF-8

work=$(mktemp -d)
sock=krv-console-$$
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'CONF'
set -g status off
set -g default-terminal screen
set -g remain-on-exit on
CONF
T() { timeout 10 tmux -L "$sock" -f "$work/tmux.conf" "$@"; }

fail() {
  echo "console_pty: FAIL: $*"
  echo "--- the pane shows:"
  T capture-pane -p -t krv || true
  exit 1
}

mkdir "$work/ex" "$work/err"
cp "$src/examples/SOURCE.DAT" "$src/examples/COPYIN.DAT" "$work/ex/"
# One statement that names nothing: error 116.
printf '     C* one line in error\r\n    +C NOSUCH A B\r\n' >"$work/err/SOURCE.DAT"

cat >"$work/run.sh" <<RUN
cd '$work/ex'
'$bin/copyexs'
mv COPYO.DBF MACROS.DBF; mv COPYO.NDX MACROS.NDX
'$bin/krvscan'
'$bin/krvlogic'
echo MARK-ONE
cd '$work/err'
cp ../ex/MACROS.DBF ../ex/MACROS.NDX .
'$bin/krvscan'
echo MARK-TWO
RUN
T new-session -d -s krv -x 100 -y 40 "bash '$work/run.sh' </dev/null; sleep 30"

screen=""
for _ in $(seq 1 100); do
  screen=$(T capture-pane -p -t krv)
  grep -qx 'MARK-TWO' <<<"$screen" && break
  sleep 0.1
done
grep -qx 'MARK-TWO' <<<"$screen" || fail "the runs never ended"

# Row that follows the one equal to $1.
after() { awk -v want="$1" 'found { print; exit } $0 == want { found = 1 }' <<<"$screen"; }
# Row before the first one that matches the pattern $1.
before() { awk -v pat="$1" '$0 ~ pat { print prev; exit } { prev = $0 }' <<<"$screen"; }

grep -q 'SREDITC' <<<"$screen" && fail "SREDIT did not clear the tail of PAYCALC"
grep -qx 'SREDIT' <<<"$screen" || fail "copyexs's last member name is not on a row of its own"
[[ "$(after SREDIT)" =~ ^copyexs:\ 2\ members,\ [0-9]+\ lines\ loaded\ into\ COPYO$ ]] ||
  fail "copyexs's summary is '$(after SREDIT)'"

pat='^krvscan: 18 records read, [0-9]+ lines written to RPGPGM.DAT, no errors found$'
grep -Eq "$pat" <<<"$screen" || fail "no krvscan summary for the example"
[ "$(before "$pat")" = "0018:0000" ] || fail "the row above krvscan's summary is '$(before "$pat")'"

pat='^krvlogic: [0-9]+ records read, 26 lines written to OUTPUT.DAT, no errors found$'
grep -Eq "$pat" <<<"$screen" || fail "no krvlogic summary for the example"
[[ "$(before "$pat")" =~ ^[0-9]{4}$ ]] || fail "the row above krvlogic's summary is '$(before "$pat")'"
[[ "$(after "$(grep -E "$pat" <<<"$screen")")" == MARK-ONE ]] || fail "the shell's output does not follow krvlogic's summary"

pat='^krvscan: 2 records read, [0-9]+ lines written to RPGPGM.DAT, 1 error found$'
grep -Eq "$pat" <<<"$screen" || fail "no krvscan summary counting the error"
[[ "$(after "$(grep -E "$pat" <<<"$screen")")" == MARK-TWO ]] || fail "the shell's output does not follow the summary"
grep -qx 'ERROR 116' <<<"$screen" || fail "the error is not shown"

echo "console_pty: progress lines ended and cleared, summaries shown"
