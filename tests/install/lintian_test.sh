#!/usr/bin/env bash
# The Debian package as a distribution would judge it: cpack builds it from
# the build folder and lintian must report no error and no warning.
#   lintian_test.sh BUILD_DIR CPACK BUILD
# BUILD is "optimised" for a Release-like build; a Debug or instrumented
# (sanitizer, fuzzer) build is not what a distribution ships, and is skipped.
# Exit status 77 (skipped) without lintian or dpkg-deb: the test installs
# nothing, .ci/run installs them.
set -euo pipefail
export LC_ALL=C
build=$1 cpack=$2 kind=$3
. "$(dirname "$0")/../support/skip.sh"

[ "$kind" = optimised ] ||
  skip "lintian checks the package of an optimised build, not of this $kind build"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed: no package to check"
command -v lintian >/dev/null || skip "lintian is not installed: package not checked"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-lintian-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { echo "FAIL: cpack: $(cat "$scratch/cpack.log")" >&2; exit 1; }
debs=("$scratch"/korvan_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single korvan .deb" >&2; exit 1; }

# lintian's own exit status fails on errors only; a warning fails the test too.
status=0
lintian --tag-display-limit 0 "${debs[0]}" >"$scratch/lintian.txt" 2>&1 || status=$?
cat "$scratch/lintian.txt"
if [ $status -ne 0 ] || grep -q '^[EW]: ' "$scratch/lintian.txt"; then
  echo "FAIL: lintian finds errors or warnings in $(basename "${debs[0]}")" >&2
  exit 1
fi
echo "lintian: no errors and no warnings in $(basename "${debs[0]}")"
