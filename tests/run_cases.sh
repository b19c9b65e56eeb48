#!/usr/bin/env bash
# Runs every end-to-end case: tests/cases/<name>/ holds the input files, a
# `cmd` file (the program lines to run, one per line, with optional stdin
# given as `< file`), and expected/ with every file the run must leave,
# compared byte for byte. `stdout` in expected/ is the console output.
set -u
build=$(cd "$1" && pwd)
cases=$(cd "$2" && pwd)
fail=0
count=0
for dir in "$cases"/*/; do
  [ -f "$dir/cmd" ] || continue
  name=$(basename "$dir")
  work=$(mktemp -d)
  (cd "$dir" && find . -maxdepth 1 -type f ! -name cmd -exec cp {} "$work/" \;)
  (
    cd "$work" || exit 1
    export SOURCE_DATE_EPOCH=1700000000 PATH="$build/bin:$PATH"
    : >stdout
    while IFS= read -r line || [ -n "$line" ]; do
      [ -z "$line" ] && continue
      case "$line" in \#*) continue ;; esac
      eval "$line" >>stdout 2>>stderr </dev/null
    done <"$dir/cmd"
  )
  count=$((count + 1))
  for want in "$dir"/expected/*; do
    [ -e "$want" ] || continue
    f=$(basename "$want")
    if [ "$f" = "MISSING" ]; then
      while IFS= read -r gone; do
        if [ -e "$work/$gone" ]; then echo "FAIL $name: $gone should not exist"; fail=1; fi
      done <"$want"
      continue
    fi
    if ! cmp -s "$want" "$work/$f"; then
      echo "FAIL $name: $f differs"
      diff <(od -c "$want") <(od -c "$work/$f" 2>/dev/null) | head -20
      fail=1
    fi
  done
  rm -rf "$work"
done
echo "$count cases run"
exit $fail
