#!/usr/bin/env bash
# The manual page renders without a single warning, by groff with every
# warning on and by man -l, has the sections a reader looks for, and names
# the examples folder of the prefix it was made for.
#   manual_test.sh PAGE EXAMPLES_DIR
# Exit status 77: neither groff nor man is installed (the test is skipped).
set -euo pipefail
export LC_ALL=C.UTF-8 MANWIDTH=80
page=$1 examples=$2
. "$(dirname "$0")/../support/skip.sh"
command -v groff >/dev/null || command -v man >/dev/null ||
  skip "neither groff nor man is installed: manual page not checked"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-manual-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if command -v groff >/dev/null; then
  groff -man -Tutf8 -ww "$page" >"$scratch/groff.txt" 2>"$scratch/groff.err"
  [ ! -s "$scratch/groff.err" ] || fail "groff warns: $(cat "$scratch/groff.err")"
  rendered=$scratch/groff.txt
fi
if command -v man >/dev/null; then
  man --warnings -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err"
  [ ! -s "$scratch/man.err" ] || fail "man warns: $(cat "$scratch/man.err")"
  rendered=$scratch/man.txt
fi

# groff's terminal output marks bold and underline by overstriking.
sed 's/.\x08//g' "$rendered" >"$scratch/plain.txt"
for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -qx "$section" "$scratch/plain.txt" || fail "no $section section"
done
for word in KORVAN_PRINTER '\*80\*' '\*81\*' '\*84\*' 'lp -d'; do
  grep -q "$word" "$scratch/plain.txt" || fail "the page does not mention $word"
done
sed 's/^ *//' "$scratch/plain.txt" >"$scratch/unindented.txt"
grep -Fqx "$examples/" "$scratch/unindented.txt" || fail "FILES does not name $examples/"
grep -Fqx "cp $examples/* ." "$scratch/unindented.txt" || fail "EXAMPLES does not copy from $examples/"
# No line of the rendered page is wider than the 80 columns it was set for.
width=$(wc -L <"$scratch/plain.txt")
[ "$width" -le 80 ] || fail "the widest line has $width columns"
echo "manual page renders cleanly with all its sections"
