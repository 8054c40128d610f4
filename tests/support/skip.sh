# Sourced by the test scripts. `skip REASON` prints the reason, keeps it in
# the folder $KORVAN_SKIPPED for the list that ctest prints after its run, and
# ends the test with status 77, which ctest counts as skipped.
skip() {
  echo "$1"
  if [ -n "${KORVAN_SKIPPED:-}" ] && [ -n "${KORVAN_TEST_NAME:-}" ]; then
    mkdir -p "$KORVAN_SKIPPED" && printf '%s: %s\n' "$KORVAN_TEST_NAME" "$1" >"$KORVAN_SKIPPED/$KORVAN_TEST_NAME"
  fi
  exit 77
}
