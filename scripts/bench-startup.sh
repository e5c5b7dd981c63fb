#!/usr/bin/env bash
# Start-up time of vantrel.exe against a minimal dialog program, under Wine
# on a headless display.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target startup_bench >/dev/null
source scripts/display.sh
ensure_test_display
trap stop_test_display EXIT
scripts/wine-run.sh build/win32/tests/startup_bench.exe "${1:-15}" | tr -d '\r'
