#!/usr/bin/env bash
# The program as a user gets it: installed with `cmake --install` (mode
# install) or from the Debian package that cpack builds, unpacked with
# dpkg-deb -x into a scratch root (mode deb). The installed program runs the
# installed example scripts: a batch run (and, installed, the interactive
# example), then menu choice 3 on the listing, with KORVAN_PRINTER naming a
# file that stands in for the printer.
#
#   installed_test.sh install BUILD_DIR CMAKE
#   installed_test.sh deb PACKAGE_DIR     (the package package_test.sh built)
# Exit status 77: a tool the test needs is missing (the test is skipped).
set -euo pipefail
export LC_ALL=C

mode=$1 build=$2 tool=${3:-}
. "$(dirname "$0")/../support/skip.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-installed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expect_file() {
  [ -f "$1" ] || fail "not installed: ${1#"$scratch"/}"
}

case $mode in
  install)
    prefix=$scratch/prefix
    "$tool" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
      fail "cmake --install: $(cat "$scratch/install.log")"
    ;;
  deb)
    command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed: no package test"
    debs=("$build"/korvan_*.deb)
    [ -f "${debs[0]}" ] || skip "no package was built (see Install.Package)"
    dpkg-deb -x "${debs[0]}" "$scratch/root"
    prefix=$scratch/root/usr
    ;;
  *) fail "unknown mode $mode" ;;
esac

program=$prefix/bin/korvan
doc=$prefix/share/doc/korvan
examples=$doc/examples
[ -x "$program" ] || fail "bin/korvan is not installed as a program"
for file in README.md copyright; do
  expect_file "$doc/$file"
done
# The manual page and the changelog are compressed, the page names the
# examples folder where they are installed (the package's under /usr), and
# the changelog has the entry of this version.
page=$prefix/share/man/man1/korvan.1.gz
expect_file "$page"
expect_file "$doc/changelog.gz"
installed_examples=${examples#"$scratch/root"}
zcat "$page" | grep -Fqx ".I $installed_examples/" || fail "the manual page does not name $installed_examples/"
version=$("$program" </dev/null | sed -n 's/^ *VERSION NUMBER //p')
zcat "$doc/changelog.gz" | head -n 1 | grep -Fq "korvan ($version) " ||
  fail "the changelog does not begin with version $version"
for example in forward.kes forward.keys inverse.kes inverse.keys print.keys interactive.keys; do
  expect_file "$examples/$example"
done
# The bash completion, where bash-completion looks for it, completes the
# installed program's commands.
completion=$prefix/share/bash-completion/completions/korvan
expect_file "$completion"
completed=$(bash -c '. "$1"; COMP_WORDS=("$2" ""); COMP_CWORD=1; _korvan; echo "${COMPREPLY[*]}"' \
  - "$completion" "$program")
[ "$completed" = "forward inverse zones batch print" ] ||
  fail "the installed completion gives '$completed' for the command words"

work=$scratch/work
mkdir "$work"
cp "$examples"/* "$work"
cd "$work"

# Runs the installed program on a keyboard script; the screen goes to $1.screen.
run() {
  "$program" <"$2" >"$1.screen" || fail "$1: exit status $?"
  [ "$(tail -n 1 "$1.screen")" = "0END OF PROGRAM KORVAN" ] || fail "$1: no orderly end"
}

# What the printer must get for a listing: a form feed alone on its line for
# each line with "1" in column 1, every other line blank-padded or cut to 133
# columns, and two form feeds at the end; each line ends in CR LF.
printed() {
  awk '{ if (substr($0, 1, 1) == "1") printf "\f\r\n"; else printf "%-133.133s\r\n", $0 }
       END { printf "\f\r\n\f\r\n" }' "$1"
}

# The README's transcripts, from the installed README: each code block with
# typed lines ("> " and the answer) becomes transcript-N.keys, the typed
# lines, and transcript-N.screen, the rest, with the block's indent taken off
# and a closing "␣" read as the blank it marks. A transcript that starts at
# the menu's answer gets the menu from the first transcript ("as above").
transcripts() {
  awk -v dir="$1" '
    function flush(   i, first, last) {
      if (typed) {
        ++count
        first = 1
        last = lines
        while (first <= last && block[first] == "") ++first
        while (last > 0 && block[last] == "") --last
        for (i = first; i <= last; ++i) {
          if (substr(block[i], 1, 2) == "> ") {
            print substr(block[i], 3) > (dir "/transcript-" count ".keys")
          } else {
            if (count == 1 && !menu_done) menu = menu block[i] "\n"
            screen = screen block[i] "\n"
          }
          if (count == 1 && substr(block[i], 1, 2) == "> ") menu_done = 1
        }
        if (index(screen, "0 ***  PROGRAM KORVAN") != 1) screen = menu screen
        printf "%s", screen > (dir "/transcript-" count ".screen")
      }
      lines = 0; typed = 0; screen = ""
    }
    /^    / || /^$/ {
      line = $0
      if (line != "") line = substr(line, 5)
      sub(/\342\220\243$/, " ", line)
      block[++lines] = line
      if (substr(line, 1, 2) == "> ") typed = 1
      next
    }
    { flush() }
    END { flush() }
  ' "$2"
}

if [ "$mode" = install ]; then
  # The README's two dialogues are the example scripts interactive.keys and
  # forward.keys, and the installed program shows exactly their screens.
  transcripts "$work" "$doc/README.md"
  cmp -s transcript-1.keys interactive.keys || fail "interactive.keys is not the README's first dialogue"
  cmp -s transcript-2.keys forward.keys || fail "forward.keys is not the README's batch dialogue"
  run interactive interactive.keys
  run forward forward.keys
  for n in 1 2; do
    screen=interactive.screen
    [ $n = 1 ] || screen=forward.screen
    cmp transcript-$n.screen "$screen" >/dev/null ||
      fail "the README's transcript $n differs from the screen: $(diff transcript-$n.screen "$screen" | head -n 5)"
  done
  # Station 1 is 33 00 00 N, 086 00 00 W, which in AL E is 277207.560 N, 184425.078 E.
  grep -q '^ BIRMINGHAM SOUTH .* 277207\.560  184425\.078 AL E ' forward.lst ||
    fail "forward.lst has no line for station 1 in AL E"
  listing=forward.lst
else
  run inverse inverse.keys
  [ "$(cut -c7-10 inverse.out | tr '\n' ' ')" = "*80* *80* *84* " ] ||
    fail "inverse.out does not hold two converted records and the *84* record"
  grep -q '^      \*80\*  1 BIRMINGHAM SOUTH  *330000000' inverse.out ||
    fail "station 1 is not back at 33 00 00 N"
  listing=inverse.lst
  sed "s/forward.lst/$listing/" print.keys >print-inverse.keys
fi

keys=print.keys
[ "$mode" = install ] || keys=print-inverse.keys
KORVAN_PRINTER=$work/printer run print "$keys"
grep -qx '   JOB COMPLETED   ' print.screen || fail "menu choice 3 did not complete the job"
printed "$listing" | cmp - printer || fail "the printer did not get the listing as pages"
echo "installed ($mode): batch run and print-out as expected"

# The Python module, where the build made it: installed into the prefix's
# Python path with its stub, and importable from there with its docstrings.
# From the package python3-korvan, the system's Python 3 imports it.
modules= python=
if [ "$mode" = install ] && [ -f "$build/python/korvan.pyi" ]; then
  cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
  modules=$prefix/$(cache KORVAN_PYTHON_DIR) python=$(cache Python_EXECUTABLE)
elif [ "$mode" = deb ] && [ -f "$(echo "$build"/python3-korvan_*.deb)" ]; then
  dpkg-deb -x "$build"/python3-korvan_*.deb "$scratch/root"
  modules=$prefix/lib/python3/dist-packages python=/usr/bin/python3
fi
if [ -n "$modules" ]; then
  expect_file "$modules/korvan.pyi"
  ls "$modules"/korvan.*.so >/dev/null 2>&1 || fail "the Python module is not installed in ${modules#"$scratch"/}"
  found=$(cd "$scratch" && PYTHONPATH=$modules "$python" -c \
    'import korvan; print(korvan.__file__); print(korvan.forward.__doc__.splitlines()[0])') ||
    fail "the installed Python module does not import"
  case $found in
    "$modules"/korvan.*.so*"forward(lat, lon, zone, *"*) ;;
    *) fail "the installed Python module is not the one imported, or has no docstring: $found" ;;
  esac
  echo "installed ($mode): the Python module imports from the prefix"
fi
