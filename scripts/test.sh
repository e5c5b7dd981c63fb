#!/usr/bin/env bash
# Builds everything and runs every test: the core on the host (with
# sanitizers, the fuzzers and the exhaustive comparison), the WebAssembly
# page in Node and in headless Chromium, then the 32-bit Windows build
# under Wine on a headless display; then shows that the builds and the
# independent reference agree on the whole sweep. Every
# stage runs even when an earlier one fails, and the last line counts all.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || { echo "tests: 0 passed, 1 failed"; exit 1; }
mkdir -p build

passed=0
failed=0

# Adds what a CTest log counted; a stage that never reached its tests
# counts as one failure.
count_ctest()
{
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  local bad total
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

check()
{
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $what" >&2
    failed=$((failed + 1))
  fi
}

stage()
{
  local preset=$1
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"
  ctest --preset "$preset" 2>&1 | tee "build/ctest-$preset.log"
  count_ctest "build/ctest-$preset.log"
}

stage host
stage wasm

source scripts/display.sh
ensure_test_display
trap stop_test_display EXIT
stage win32

host=$(build/host/tests/sweep 2>&1 | tr -d '\r')
target=$(scripts/wine-run.sh build/win32/tests/sweep.exe 2>&1 | tr -d '\r')
echo "host:  $host"
echo "win32: $target"
check "the host and the 32-bit Windows build agree on the sweep" test "$host" = "$target"
check "the sweep matches the independent reference" python3 tests/oracle/sweep_reference.py "$host"

echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
