#!/bin/sh
# WHAT as a shell script uses it: every command through the WHAT function of
# tools/what.sh, answers fed on standard input, and KRV, the exit code and
# the console bytes checked in the calling shell. Runs once in dash and once
# in bash, each in a clean environment.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

if [ -z "${KRV_TEST_SHELL:-}" ]; then
  status=0
  for sh in dash bash; do
    if ! command -v "$sh" >/dev/null 2>&1; then
      echo "FAIL: $sh is not installed"
      status=1
      continue
    fi
    env -i PATH="$PATH" KRV_TEST_SHELL="$sh" "$sh" "$0" "$build" "$src" </dev/null || status=1
  done
  exit $status
fi

. "$src/tools/what.sh"
KRV_WHAT=$build/bin/WHAT
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
failures=0

fail() {
  printf 'FAIL (%s): %s\n' "$KRV_TEST_SHELL" "$1"
  failures=$((failures + 1))
}

# ask KEYS WHAT-WORDS...: KEYS is a printf format; the console goes to $t/out.
ask() {
  printf "$1" >"$t/keys"
  shift
  WHAT "$@" <"$t/keys" >"$t/out"
  rc=$?
}

# expect NAME EXIT-CODE KRV-STATE CONSOLE: the state is "unset" or "=value",
# the console a printf format.
expect() {
  [ "$rc" = "$2" ] || fail "$1: exit code $rc, want $2"
  if [ -n "${KRV+set}" ]; then state="=$KRV"; else state=unset; fi
  [ "$state" = "$3" ] || fail "$1: KRV $state, want $3"
  printf "$4" >"$t/want"
  if ! cmp -s "$t/want" "$t/out"; then
    fail "$1: console differs"
    echo "  want:"; od -c "$t/want" | sed 's/^/    /'
    echo "  got:"; od -c "$t/out" | sed 's/^/    /'
  fi
}

# --- C: one key ------------------------------------------------------------
unset KRV
ask 'xy' C "'Continue (Y/N)?'" YN
expect "C with prompt and YN" 89 "=Y" 'Continue (Y/N)?\r\n\ay'
ask 'xy' "C 'Continue (Y/N)?' YN"
expect "the tail as one word" 89 "=Y" 'Continue (Y/N)?\r\n\ay'
ask 'y' CE YN
expect "CE" 89 "=Y" ''
ask '\r' C '~YN'
expect "Enter" 126 "=~" ''
ask 'a\033OP' C '`'
expect "F1 with a backquote" 59 "=0;" '\a'
ask '\033[15~q' C
expect "F5 without a backquote beeps" 81 "=Q" '\aq'
ask 'xc' " C"
expect "two blanks: the letter is the argument" 67 "=C" '\ac'
ask 'yg' C '"Go on" YN'
expect "double quotes make no prompt" 71 "=G" '\ag'
ask 'yo' C "'Go YN"
expect "unclosed apostrophe" 79 "=O" '\ao'
ask 'n' C "''" YN
expect "empty prompt" 78 "=N" '\r\nn'
ask '' C YN
expect "no key left" 0 "=" ''

# Each key is read as it comes: what one command leaves, the next one gets.
printf 'yNz' >"$t/keys"
{
  WHAT C YN >"$t/out1"
  rc1=$?
  k1=$KRV
  WHAT C YN >"$t/out2"
  rc2=$?
} <"$t/keys"
[ "$rc1 $k1 $rc2 $KRV" = "89 Y 78 N" ] || fail "keys shared by two commands: $rc1 $k1 $rc2 $KRV"

# --- S: a line -------------------------------------------------------------
ask '\n' S
expect "S empty line" 0 "=" '\r\n'
ask 'John Smith\n' S "'Name?'"
expect "S with prompt" 10 "=John Smith" 'Name?\r\nJohn Smith\r\n'
ask 'Jo\bhn\n' S
expect "S backspace" 3 "=Jhn" 'Jo\b \bhn\r\n'
ask 'pw\bx\n' SE
expect "SE keeps the backspace" 4 "=pw$(printf '\b')x" '\r\n'
printf '%080d' 0 >"$t/eighty"
printf '%080dZ' 0 >"$t/keys"
{
  WHAT SE >"$t/out"
  rc=$?
  se=$KRV
  WHAT C >/dev/null
} <"$t/keys"
[ "$rc" = 80 ] || fail "SE after 80 keys: exit code $rc"
[ "$se" = "$(cat "$t/eighty")" ] || fail "SE after 80 keys: KRV $se"
[ "$KRV" = Z ] || fail "SE after 80 keys read past the 80th: next key $KRV"

# A hostile answer lands in KRV as typed and runs nothing.
cd "$t" || exit 1
hostile='$(touch pwned1) `touch pwned2` ; touch pwned3 '"'"'"\ $KRV * %s'
printf '%s\n' "$hostile" >"$t/keys"
WHAT S <"$t/keys" >"$t/out"
rc=$?
[ "$KRV" = "$hostile" ] || fail "hostile answer: KRV is [$KRV]"
[ "$rc" = ${#hostile} ] || fail "hostile answer: exit code $rc, want ${#hostile}"
for f in pwned1 pwned2 pwned3; do [ ! -e "$t/$f" ] || fail "hostile answer ran: $f exists"; done
[ "$(sh -c 'printf %s "$KRV"')" = "$hostile" ] || fail "KRV is not exported as typed"
for v in '-' '=x' 'a\b  ' '~'; do
  printf '%s\n' "$v" >"$t/keys"
  WHAT S <"$t/keys" >/dev/null
  [ "$KRV" = "$v" ] || fail "answer [$v] came back as [$KRV]"
done
cd / || exit 1

# --- Invalid commands and no command word leave KRV alone -------------------
KRV=kept
export KRV
ask '' X
expect "X" 0 "=kept" 'Invalid command\a\r\n'
ask '' F
expect "F without a name" 0 "=kept" 'Invalid command\a\r\n'
ask '' K Q
expect "K on an unmapped letter" 0 "=kept" 'Invalid command\a\r\n'
KRV_DRIVE_Q=/nonexistent/dir
export KRV_DRIVE_Q
ask '' K Q
expect "K on a drive whose directory is missing" 0 "=kept" 'Invalid command\a\r\n'
unset KRV_DRIVE_Q
ask 'q' ""
expect "no command word: one key, echoed" 0 "=kept" 'q'
WHAT </dev/null >"$t/out"
rc=$?
expect "no command word and no key" 0 "=kept" ''
WHAT --help </dev/null >"$t/out"
rc=$?
[ "$rc" = 0 ] && [ "$KRV" = kept ] || fail "--help: exit code $rc, KRV $KRV"
head -n 1 "$t/out" | cmp -s - "$(printf 'WHAT - Batch file enhancer\r\n' >"$t/want"; echo "$t/want")" ||
  fail "--help: first line"
grep -q '^Press a key to continue \. \. \.' "$t/out" || fail "--help: no page break"
grep -q '^Command Purpose' "$t/out" || fail "--help: no heading row"
KRV_WHAT=$t/no-such-program WHAT D >/dev/null 2>&1
rc=$?
[ "$rc" = 127 ] && [ "$KRV" = kept ] || fail "missing program: exit code $rc, KRV $KRV"

# --- Probes ----------------------------------------------------------------
release=$(uname -r)
major=${release%%.*}
rest=${release#*.}
minor=$(printf '%s' "$rest" | cut -c1)
want=$((major * 10 + minor))
[ $want -gt 255 ] && want=255
ask '' D
expect "D" $want "=$major" ''
ask '' DE
expect "DE" $want "=$minor" ''

mkdir -p "$t/files"
head -c 150000 /dev/zero >"$t/files/big.dat"
: >"$t/files/empty"
head -c 999 /dev/zero >"$t/files/999"
head -c 1000 /dev/zero >"$t/files/1000"
dd if=/dev/zero of="$t/files/huge" bs=1 count=1 seek=69999999 2>/dev/null
ask '' F "$t/files/big.dat"
expect "F on 150,000 bytes" 151 "=151" ''
ask '' FE "$t/files/big.dat"
expect "FE on 150,000 bytes" 15 "=151" ''
ask '' F "$t/files/empty"
expect "F empty" 1 "=1" ''
ask '' F "$t/files/999"
expect "F 999" 1 "=1" ''
ask '' F "$t/files/1000"
expect "F 1000" 2 "=2" ''
ask '' F "$t/files/huge"
expect "F past 65,535 kB" 255 "=70001" ''
ask '' FE "$t/files/huge"
expect "FE past 65,535 kB" 255 "=70001" ''
ask '' F "$t/files"
expect "F on a directory" 255 "=255" ''
ask '' FE "$t/files"
expect "FE on a directory" 25 "=255" ''
ask '' F "$t/files/missing"
expect "F on a missing file" 0 "=0" ''
if [ "$(id -u)" != 0 ]; then
  : >"$t/files/locked"
  chmod 000 "$t/files/locked"
  ask '' F "$t/files/locked"
  expect "F on a file without read permission" 255 "=255" ''
fi

KRV_DRIVE_P=/proc
export KRV_DRIVE_P
ask '' K P
expect "K on a drive without free space" 1 "=1" ''
ask '' KE p
expect "KE on a drive without free space" 0 "=1" ''
unset KRV_DRIVE_P
for cmd in K "K B:" "K C" M; do
  ask '' $cmd
  case $KRV in '' | *[!0-9]*) fail "$cmd: KRV [$KRV] is not a number" ;; esac
  want=$KRV
  [ "$want" -gt 255 ] && want=255
  expect "$cmd exit code" $want "=$KRV" ''
done
for cmd in KE ME; do
  ask '' $cmd
  want=$((KRV / 10))
  [ "$want" -gt 255 ] && want=255
  expect "$cmd exit code" $want "=$KRV" ''
done

for cmd in P 7; do
  ask '' $cmd
  case $KRV in 0 | 1) ;; *) fail "$cmd: KRV [$KRV]" ;; esac
  expect "$cmd" "$KRV" "=$KRV" ''
done
case $(uname -m) in x86_64 | i?86) ask '' 7 && expect "7 on x86" 1 "=1" '' ;; esac
ask '' A
expect "A without a terminal" 0 "=0" '\033[6n\b\b\b\b    '

TERM=dumb
export TERM
ask '' V 3
expect "V 3 on a terminal without colour" 7 "=7" ''
TERM=xterm
ask '' V 13
expect "V 13 on a colour terminal" 3 "=3" ''
ask '' V
expect "V" 3 "=3" ''
unset TERM

cd / || exit 1
ask '' Y
expect "Y in the root" 1 '=\' ''
ask '' YE
expect "YE on C" 2 "=C" ''
mkdir -p "$t/data/REPORTS/2024"
cd -P "$t/data/REPORTS" || exit 1
here=$(pwd -P | tr / '\\')
slashes=$(printf '%s' "$here" | tr -cd '\\' | wc -c | tr -d ' ')
ask '' Y
expect "Y below the root" "$slashes" "=$here" ''
KRV_DRIVE_D=$t/data/
export KRV_DRIVE_D
ask '' Y
expect "Y on a mapped drive" 1 '=\REPORTS' ''
ask '' YE
expect "YE on a mapped drive" 3 "=D" ''
cd 2024 || exit 1
ask '' Y
expect "Y two levels down a mapped drive" 2 '=\REPORTS\2024' ''
unset KRV_DRIVE_D
cd / || exit 1

# --- The master environment ------------------------------------------------
# Run directly in an environment of known bytes, handing back on descriptor 3.
# direct ENV-ENTRIES... -- WHAT-WORDS...: sets rc, $t/out and $t/back.
direct() {
  set -- "$@"
  entries=
  while [ "$1" != -- ]; do
    entries="$entries $1"
    shift
  done
  shift
  # shellcheck disable=SC2086
  env -i $entries KRV_RESULT_FD=3 "$KRV_WHAT" "$@" <"$t/keys" >"$t/out" 3>"$t/back"
  rc=$?
}
# back NAME WANT: what was handed back ("" for nothing).
back() {
  got=$(cat "$t/back")
  [ "$got" = "$2" ] || fail "$1: handed back [$got], want [$2]"
}

# "KRV_ENV_SIZE=29" and its zero byte take 16; "KRV=abcdefg", its zero and
# the final zero take 13: 29 is exactly enough, 28 one byte too little.
printf 'abcdefg\n' >"$t/keys"
for order in first last; do
  if [ $order = first ]; then before="KRV=old KRV_ENV_SIZE="; after=""; else before="KRV_ENV_SIZE="; after=" KRV=old"; fi
  # shellcheck disable=SC2086
  direct ${before}29$after -- S
  [ "$rc" = 7 ] || fail "exact room, KRV $order: exit code $rc"
  back "exact room, KRV $order" "=abcdefg"
  printf 'abcdefg\r\n' >"$t/want"
  cmp -s "$t/want" "$t/out" || fail "exact room, KRV $order: console"
  # shellcheck disable=SC2086
  direct ${before}28$after -- S
  [ "$rc" = 7 ] || fail "one byte short, KRV $order: exit code $rc"
  back "one byte short, KRV $order" "-"
  printf 'abcdefg\r\nOut of environment space\a\r\n' >"$t/want"
  cmp -s "$t/want" "$t/out" || fail "one byte short, KRV $order: console"
done
# "KRV_ENV_SIZE=20" uses 16 of 20: 4 bytes left, and "KRV=4" does not fit.
: >"$t/keys"
direct KRV_ENV_SIZE=20 -- EE
[ "$rc" = 0 ] || fail "EE without room: exit code $rc"
back "EE without room" "-"
[ ! -s "$t/out" ] || fail "EE without room printed something"
direct KRV_ENV_SIZE=20 -- E
[ "$rc" = 4 ] || fail "E without room: exit code $rc"
direct KRV_ENV_SIZE=23 -- E
[ "$rc" = 7 ] || fail "E with exact room: exit code $rc"
back "E with exact room" "=7"
direct KRV_ENV_SIZE=100 A=12345 -- E
[ "$rc" = 75 ] || fail "E: exit code $rc"
back "E" "=75"
direct KRV_ENV_SIZE=100 A=12345 -- X
back "X hands nothing back" ""
# More received than the block holds: the answer cannot be set, and the old
# KRV must not pass for it.
direct KRV_ENV_SIZE=10 KRV=old -- D
back "an environment without room for its end" "-"
printf 'Out of environment space\a\r\n' >"$t/want"
cmp -s "$t/want" "$t/out" || fail "an environment without room for its end: console"

# Through the function: learn what is used, then leave too little room for
# the answer; the old KRV must be gone from this shell too.
KRV=old
export KRV
KRV_ENV_SIZE=90000
export KRV_ENV_SIZE
WHAT E </dev/null >/dev/null
used=$((90000 - KRV))
KRV=old
KRV_ENV_SIZE=$((used + 3))
ask 'twenty characters...\n' S
expect "too little room through the function" 20 unset 'twenty characters...\r\nOut of environment space\a\r\n'
unset KRV_ENV_SIZE

if [ $failures -gt 0 ]; then
  echo "$failures failures in $KRV_TEST_SHELL"
  exit 1
fi
echo "WHAT script cases pass in $KRV_TEST_SHELL"
