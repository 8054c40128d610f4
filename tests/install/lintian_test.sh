#!/usr/bin/env bash
# The Debian package as a distribution would judge it: lintian must report
# no error and no warning on the package that package_test.sh built.
#   lintian_test.sh PACKAGE_DIR BUILD
# BUILD is "optimised" for a Release-like build; a Debug or instrumented
# (sanitizer, fuzzer) build is not what a distribution ships, and is skipped.
# Exit status 77 (skipped) without lintian or dpkg-deb: the test installs
# nothing, .ci/run installs them.
set -euo pipefail
export LC_ALL=C
packages=$1 kind=$2
. "$(dirname "$0")/../support/skip.sh"

[ "$kind" = optimised ] ||
  skip "lintian checks the package of an optimised build, not of this $kind build"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed: no package to check"
command -v lintian >/dev/null || skip "lintian is not installed: package not checked"

debs=("$packages"/korvan_*.deb)
[ -f "${debs[0]}" ] || skip "no package was built (see Install.Package)"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-lintian-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# lintian's own exit status fails on errors only; a warning fails the test
# too. The Python module's package, where the build made it, is judged too.
debs+=("$packages"/python3-korvan_*.deb)
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || continue
  status=0
  lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || status=$?
  cat "$scratch/lintian.txt"
  if [ $status -ne 0 ] || grep -q '^[EW]: ' "$scratch/lintian.txt"; then
    echo "FAIL: lintian finds errors or warnings in $(basename "$deb")" >&2
    exit 1
  fi
  echo "lintian: no errors and no warnings in $(basename "$deb")"
done
