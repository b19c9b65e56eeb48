#!/usr/bin/env bash
# Builds the Debian package of KRV from a build directory, and with --check
# also installs it on this machine, translates the shipped examples with the
# programs found on PATH, renders every installed man page, and removes the
# package again, so that the machine is left as it was:
#   tools/package.sh [build-directory] [--check]
# The package is made by CPack from the same install rules as
# `cmake --install`; it lands in the build directory as krv_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
dir=build
check=0
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    *) dir=$arg ;;
  esac
done
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" "${gen[@]}" -DKRV_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/krv_*.deb
(cd "$dir" && cpack -G DEB >/dev/null 2>&1) || { echo "cpack failed" >&2; exit 1; }
deb=$(ls "$(cd "$dir" && pwd)"/krv_*.deb)
echo "package: $deb"
[ "$check" -eq 1 ] || exit 0

run=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    run=(sudo -n)
  else
    echo "SKIP package check: installing a package needs root or sudo without a password"
    exit 0
  fi
fi

# One package check at a time on this machine: two CI runs side by side
# would install and remove the same package under each other's feet.
exec 8>/tmp/krv-package-check.lock
flock -w 900 8 || { echo "package check: another check holds the lock" >&2; exit 1; }

if dpkg -s krv >/dev/null 2>&1; then
  echo "SKIP package check: a krv package is already installed here; the check would replace it"
  exit 0
fi
before=$(dpkg-query -W -f '${Package} ${Version}\n' | sort)
apt=("${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq)
remove() { "${apt[@]}" purge krv >/dev/null 2>&1 || true; }
trap remove EXIT
"${apt[@]}" install --no-install-recommends "$deb" >"$dir/package-install.log" 2>&1 || {
  cat "$dir/package-install.log" >&2
  exit 1
}

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
files=$(dpkg -L krv)

t=$(mktemp -d)
trap 'rm -rf "$t"; remove' EXIT
for prog in krvscan krvlogic copyex copyexs WHAT viewer; do
  [ "$(command -v "$prog")" = "/usr/bin/$prog" ] || fail "$prog is not on PATH as /usr/bin/$prog"
  "$prog" --version >/dev/null || fail "$prog --version"
done
[ -f /usr/share/krv/what.sh ] || fail "no /usr/share/krv/what.sh"

# The examples, translated from PATH; the outputs must be those of the build.
translate() { # directory, program directory ("" for PATH)
  (cd "$1" && "${2}copyexs" </dev/null >/dev/null && mv COPYO.DBF MACROS.DBF && mv COPYO.NDX MACROS.NDX &&
    "${2}krvscan" </dev/null >/dev/null && "${2}krvlogic" </dev/null >/dev/null)
}
bin=$(cd "$dir" && pwd)/bin/
examples=()
for ex in /usr/share/doc/krv/examples /usr/share/doc/krv/examples/*/; do
  [ -f "$ex/SOURCE.DAT" ] && examples+=("${ex%/}")
done
[ ${#examples[@]} -gt 0 ] || fail "no example installed"
for ex in "${examples[@]}"; do
  name=$(basename "$ex")
  mkdir -p "$t/path/$name" "$t/build/$name"
  cp "$ex"/*.DAT "$t/path/$name/"
  cp "$ex"/*.DAT "$t/build/$name/"
  translate "$t/path/$name" "" || fail "example $name: the installed programs failed"
  translate "$t/build/$name" "$bin" || fail "example $name: the built programs failed"
  for f in RPGPGM.DAT OUTPUT.DAT; do
    cmp -s "$t/path/$name/$f" "$t/build/$name/$f" || fail "example $name: $f differs from the build's"
  done
  [ -s "$t/path/$name/OUTPUT.DAT" ] || fail "example $name: no OUTPUT.DAT"
done
if command -v krv >/dev/null 2>&1; then
  mkdir -p "$t/krv"
  cp "$t/path/examples"/{SOURCE.DAT,MACROS.DBF,MACROS.NDX} "$t/krv/"
  (cd "$t/krv" && krv </dev/null >/dev/null) || fail "krv in directory mode"
  cmp -s "$t/krv/OUTPUT.DAT" "$t/path/examples/OUTPUT.DAT" || fail "krv in directory mode: OUTPUT.DAT differs from krvscan and krvlogic's"
  cp "$t/krv/SOURCE.DAT" "$t/krv/pay.krv"
  (cd "$t/krv" && krv -L MACROS pay.krv </dev/null) || fail "krv pay.krv"
  cmp -s "$t/krv/pay.out" "$t/path/examples/OUTPUT.DAT" || fail "krv pay.krv: pay.out differs from OUTPUT.DAT"
fi

# The library workflow from PATH: MACROS back to COPYO, brought up to date
# by copyex, and krvscan's library again; the translation stays the same.
(cd "$t/path/examples" && mv MACROS.DBF COPYO.DBF && mv MACROS.NDX COPYO.NDX &&
  copyex </dev/null >/dev/null && mv COPYO.DBF MACROS.DBF && mv COPYO.NDX MACROS.NDX &&
  cp OUTPUT.DAT OUTPUT.before && krvscan </dev/null >/dev/null && krvlogic </dev/null >/dev/null &&
  cmp -s OUTPUT.DAT OUTPUT.before) || fail "copyex from PATH changed the example's translation"
# The viewer from PATH, its keys from an empty input (which ends it as ESC).
viewer "$t/path/examples/OUTPUT.DAT" </dev/null >/dev/null || fail "viewer from PATH"

# WHAT through the installed shell function.
out=$(cd "$t" && sh -c '. /usr/share/krv/what.sh; printf "12345" >F.DAT; WHAT F F.DAT; echo "$?:$KRV"')
[ "$out" = "1:1" ] || fail "WHAT F through /usr/share/krv/what.sh gave [$out]"

# Every installed man page renders without a warning.
pages=0
for page in $(echo "$files" | grep '/share/man/man[17]/'); do
  [ -f "$page" ] || continue
  pages=$((pages + 1))
  err=$(MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
  [ -z "$err" ] || fail "$page: $err"
done
for prog in krvscan krvlogic copyex copyexs WHAT viewer; do
  echo "$files" | grep -qx "/usr/share/man/man1/$prog.1.gz" || fail "no compressed man page for $prog"
  [ "$(man -w "$prog")" = "/usr/share/man/man1/$prog.1.gz" ] || fail "man does not find the page of $prog"
done
echo "$files" | grep -qx '/usr/share/man/man7/krv.7.gz' || fail "no compressed man page for the language"
[ "$(man -w 7 krv)" = "/usr/share/man/man7/krv.7.gz" ] || fail "man does not find the language page"

# Removal leaves the machine as it was.
"${apt[@]}" purge krv >/dev/null
for f in $files; do
  [ -f "$f" ] && fail "$f is left after the removal"
done
after=$(dpkg-query -W -f '${Package} ${Version}\n' | sort)
[ "$before" = "$after" ] || fail "the installed packages differ after the removal: $(diff <(echo "$before") <(echo "$after") | head -5)"
hash -r
command -v krvscan >/dev/null 2>&1 && fail "krvscan is still on PATH"

[ "$failures" -eq 0 ] || exit 1
echo "package check: installed, used from PATH ($pages man pages rendered), removed"
