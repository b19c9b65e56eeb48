#!/usr/bin/env bash
# The viewer on a real terminal: a tmux pane of 80 x 25 runs it on a
# 100-line file; the test presses PgDn, End, Home and ESC (and resizes the
# window and stops a second run with a signal) and reads what the pane shows
# after each. Every wait is bounded.
#   viewer_pty.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
viewer=$build/bin/viewer
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (tools/setup.sh test installs it)"
  exit 0
fi
export LC_ALL=C.UTF-8

work=$(mktemp -d)
sock=krv-viewer-$$
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal screen
set -g remain-on-exit on
EOF
T() { timeout 10 tmux -L "$sock" -f "$work/tmux.conf" "$@"; }

fail() {
  echo "viewer_pty: FAIL: $*"
  echo "--- the pane shows:"
  T capture-pane -p -t krv || true
  exit 1
}

# Waits (at most 10 s) until the pane shows the text; leaves it in $screen.
screen=""
wait_for() {
  for _ in $(seq 1 100); do
    screen=$(T capture-pane -p -t krv)
    if grep -qF -- "$1" <<<"$screen"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
row() { sed -n "${1}p" <<<"$screen"; }
# Waits (at most 10 s) until the given row shows the text.
wait_row() {
  for _ in $(seq 1 100); do
    screen=$(T capture-pane -p -t krv)
    if [ "$(row "$1")" = "$2" ]; then return 0; fi
    sleep 0.1
  done
  fail "row $1 never showed: $2"
}
expect_row() {
  local got
  got=$(row "$1")
  [ "$got" = "$2" ] || fail "row $1 is '$got', not '$2'"
}
wait_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 never came"
}

# 100 numbered lines ended by CR LF.
for i in $(seq 1 100); do printf 'Line %03d of the sample\r\n' "$i"; done >"$work/sample.txt"
status() { printf ' Line: %-7s  File: SAMPLE.TXT      Quit: ESC    Move: ↑ ↓ PGUP PGDN HOME END' "$1"; }

# The run records the terminal's settings before and after the viewer and
# the viewer's exit code.
T new-session -d -s krv -x 80 -y 25 \
  "cd '$work' && stty -g >before && '$viewer' sample.txt; echo \$? >rc; stty -g >after; sleep 30"

wait_for "$(status 1)"
expect_row 1 ""
expect_row 2 "Line 001 of the sample"
expect_row 24 "Line 023 of the sample"
expect_row 25 "$(status 1)"
T capture-pane -p -e -t krv | sed -n 25p | grep -qF $'\e[37m\e[44m' ||
  fail "the status line is not white on blue"

T send-keys -t krv NPage
wait_for "$(status 24)"
expect_row 2 "Line 024 of the sample"
expect_row 24 "Line 046 of the sample"

T send-keys -t krv End
wait_for "$(status 78)"
expect_row 2 "Line 078 of the sample"
expect_row 24 "Line 100 of the sample"

T send-keys -t krv Home
wait_for "$(status 1)"
expect_row 2 "Line 001 of the sample"

# A taller window: 28 text rows, the status line on the last row.
T resize-window -t krv -x 100 -y 30
wait_row 30 "$(status 1)"
wait_row 29 "Line 028 of the sample"
expect_row 2 "Line 001 of the sample"
T resize-window -t krv -x 80 -y 25
wait_row 24 "Line 023 of the sample"
expect_row 2 "Line 001 of the sample"
expect_row 25 "$(status 1)"
shown=$screen

T send-keys -t krv Escape
wait_file "$work/after"
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
cmp -s "$work/before" "$work/after" || fail "the terminal settings were not restored"
screen=$(T capture-pane -p -t krv)
[ "$(head -n 12 <<<"$screen")" = "$(head -n 12 <<<"$shown")" ] || fail "rows 1-12 were not kept"
for r in $(seq 13 25); do expect_row "$r" ""; done
cursor=$(T display-message -p -t krv '#{cursor_y} #{cursor_x} #{cursor_flag}')
[ "$cursor" = "23 0 1" ] || fail "the cursor is '$cursor', not shown at the start of row 24"

# A second run ended by a signal puts the terminal back all the same.
T kill-session -t krv
rm -f "$work/before" "$work/after" "$work/pid"
T new-session -d -s krv -x 80 -y 25 \
  "cd '$work' && stty -g >before && sh -c 'echo \$\$ >pid; exec \"$viewer\" sample.txt'; stty -g >after; sleep 30"
wait_for "$(status 1)"
wait_file "$work/pid"
kill -TERM "$(cat "$work/pid")"
wait_file "$work/after"
cmp -s "$work/before" "$work/after" || fail "the terminal settings were not restored after SIGTERM"
# The viewer ended its screen (the shell then reports the signal on row 24).
screen=$(T capture-pane -p -t krv)
expect_row 2 "Line 001 of the sample"
for r in $(seq 13 23); do expect_row "$r" ""; done
[ "$(T display-message -p -t krv '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"

echo "viewer_pty: all checks passed"
