#!/usr/bin/env bash
# Builds everything and runs every test: the core on the host (with
# sanitizers and the fuzzer), then the 32-bit Windows build under Wine on a
# headless display, and shows that both builds agree on the whole sweep.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host | tee build/ctest-host.log

cmake --preset win32 >/dev/null
cmake --build --preset win32
source scripts/display.sh
ensure_test_display
trap stop_test_display EXIT
ctest --preset win32 | tee build/ctest-win32.log

host=$(build/host/tests/sweep | tr -d '\r')
target=$(scripts/wine-run.sh build/win32/tests/sweep.exe | tr -d '\r')
echo "host:  $host"
echo "win32: $target"
if [ "$host" != "$target" ]; then
  echo "the host and the 32-bit Windows build disagree on the sweep" >&2
  echo "tests: 0 passed, 1 failed"
  exit 1
fi
ran=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build/ctest-host.log build/ctest-win32.log |
      awk '{n += $1} END {print n + 1}')
echo "tests: $ran passed, 0 failed"
