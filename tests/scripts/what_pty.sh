#!/bin/sh
# WHAT at a real keyboard: a script runs in a tmux pane (a pseudo-terminal)
# and keys are typed into it with tmux send-keys: F1 and Enter into WHAT C,
# ordinary keys with a beep, a line with a correction into WHAT S, the ANSI
# status request answered by the terminal, and Ctrl-C, after which the
# terminal must be back in its normal mode.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed"
  exit 1
fi
t=$(mktemp -d)
sock=$t/tmux.sock
tm() { tmux -S "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$t"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

cat >"$t/run.sh" <<EOF
. "$src/tools/what.sh"
KRV_WHAT="$build/bin/WHAT"
report() { printf '%s rc=%s KRV=[%s]\n' "\$1" "\$2" "\$KRV" >>"$t/results"; }
WHAT C "'Step1 press F1'" '\`'; report F1 \$?; echo
WHAT C "'Step2 press Enter'" '~YN'; report Enter \$?; echo
WHAT C "'Step3 type x then y'" YN; report y \$?; echo
WHAT S "'Step4 type a line'"; report line \$?
echo Step5; WHAT A; report ansi \$?; echo
WHAT V; report video \$?
trap 'stty -a >"$t/stty"; echo interrupted >>"$t/results"; exit 0' INT
WHAT C "'Step6 press Ctrl-C'"; report notreached \$?
EOF

# Waits until the pane shows the text (the program is then reading keys:
# it gets the keyboard ready before it shows its prompt).
waitFor() {
  i=0
  while [ $i -lt 300 ]; do
    if tm capture-pane -p -t what 2>/dev/null | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  fail "the pane never showed: $1"
  tm capture-pane -p -t what 2>/dev/null | sed 's/^/  | /'
  return 1
}

tm new-session -d -s what -x 80 -y 30 "sh $t/run.sh" \; set-option -w -t what remain-on-exit on ||
  { echo "FAIL: tmux could not start"; exit 1; }

waitFor "Step1 press F1" && tm send-keys -t what F1
waitFor "Step2 press Enter" && tm send-keys -t what Enter
waitFor "Step3 type x then y" && tm send-keys -t what x y
waitFor "Step4 type a line" && tm send-keys -t what a b c BSpace d Enter
waitFor "Step6 press Ctrl-C" && tm send-keys -t what C-c
i=0
while [ $i -lt 300 ] && ! grep -q interrupted "$t/results" 2>/dev/null; do
  sleep 0.1
  i=$((i + 1))
done
screen=$(tm capture-pane -p -S - -t what)

cat >"$t/want" <<'EOF'
F1 rc=59 KRV=[0;]
Enter rc=126 KRV=[~]
y rc=89 KRV=[Y]
line rc=3 KRV=[abd]
ansi rc=1 KRV=[1]
video rc=3 KRV=[3]
interrupted
EOF
if ! cmp -s "$t/want" "$t/results"; then
  fail "results differ"
  diff "$t/want" "$t/results" | sed 's/^/  /'
fi

# What the keyboard showed: nothing for F1 and Enter, only the y (the x
# beeped), the corrected line, ^C for Ctrl-C.
printf '%s\n' "$screen" | sed -n '/Step1/,$p' | sed 's/ *$//' >"$t/screen"
cat >"$t/want" <<'EOF'
Step1 press F1

Step2 press Enter

Step3 type x then y
y
Step4 type a line
abd
Step5

Step6 press Ctrl-C
^C
EOF
sed -n "1,$(wc -l <"$t/want")p" "$t/screen" >"$t/screen.top"
if ! cmp -s "$t/want" "$t/screen.top"; then
  fail "the screen differs"
  diff "$t/want" "$t/screen.top" | sed 's/^/  /'
fi

if [ -f "$t/stty" ]; then
  for flag in echo icanon isig; do
    grep -qE "(^| )-$flag( |$)" "$t/stty" && fail "after Ctrl-C the terminal is left with -$flag"
  done
else
  fail "the script was not interrupted"
fi

[ $failures -eq 0 ] || exit 1
echo "WHAT keyboard cases pass"
