# Sourced by the shell tests: fail() says what a check found and counts it; a test ends with
# `exit $((failures > 0))`.
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
