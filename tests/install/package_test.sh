#!/usr/bin/env bash
# The Debian package, built once by cpack from the build folder into
# PACKAGE_DIR, where the package test and lintian take it from.
#   package_test.sh BUILD_DIR CPACK PACKAGE_DIR
# Exit status 77 (skipped) without dpkg-deb, which reads the package back.
set -euo pipefail
export LC_ALL=C
build=$1 cpack=$2 out=$3
. "$(dirname "$0")/../support/skip.sh"

command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed: no package is built"
rm -rf "$out"
mkdir -p "$out"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { echo "FAIL: cpack: $(cat "$out/cpack.log")" >&2; exit 1; }
debs=("$out"/korvan_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single korvan .deb" >&2; exit 1; }
[ "$(dpkg-deb -f "${debs[0]}" Package)" = korvan ] || { echo "FAIL: the package is not named korvan" >&2; exit 1; }
echo "built $(basename "${debs[0]}")"
