#!/usr/bin/env bash
# The Debian package as a distribution would judge it: cpack builds it from
# the build folder and lintian must report no error and no warning.
#   lintian_test.sh BUILD_DIR CPACK BUILD
# BUILD is "optimised" for a Release-like build; a Debug or instrumented
# (sanitizer, fuzzer) build is not what a distribution ships, and is skipped.
# Without lintian the test installs it with apt-get, as the CI script does;
# exit status 77 (skipped) when it cannot be had.
set -euo pipefail
export LC_ALL=C
build=$1 cpack=$2 kind=$3
. "$(dirname "$0")/../support/skip.sh"

[ "$kind" = optimised ] ||
  skip "lintian checks the package of an optimised build, not of this $kind build"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed: no package to check"
if ! command -v lintian >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends lintian >/dev/null 2>&1 ||
      { apt-get update >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends lintian >/dev/null 2>&1; } ||
      true
  fi
  command -v lintian >/dev/null || skip "lintian is not installed and could not be installed: package not checked"
fi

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
