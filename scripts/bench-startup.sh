#!/usr/bin/env bash
# Start-up figures:
#   the native vantrel-parts, one whole run of `vantrel-parts 14`, in CPU
#     time against a bare C program from the same compiler; and of
#     `vantrel-parts --version`, which calculates nothing, so the two
#     ratios tell loading from calculating;
#   vantrel.exe against a minimal dialog program, under Wine on a headless
#     display.
#   bench-startup.sh [RUNS]   (RUNS of the window, default 15)
# VANTREL_HOST_BUILD and VANTREL_WIN32_BUILD name other build folders
# (default build/host and build/win32).
set -euo pipefail
cd "$(dirname "$0")/.."
host_build=${VANTREL_HOST_BUILD:-build/host}
win32_build=${VANTREL_WIN32_BUILD:-build/win32}
# Two hundred pairs, in about a second: on a machine shared with other
# work the ratio of twenty pairs' medians swung from 1.15 to 1.40 within
# the hour, of two hundred it held to 1.20-1.26.
parts_pairs=200

cmake --preset host -B "$host_build" >/dev/null
cmake --build "$host_build" --target vantrel-parts bare_program process_startup_bench >/dev/null
for arguments in 14 --version; do
  "$host_build/process_startup_bench" "$parts_pairs" "$host_build/bare_program" "$host_build/vantrel-parts" $arguments
done

cmake --preset win32 -B "$win32_build" >/dev/null
cmake --build "$win32_build" --target startup_bench >/dev/null
source scripts/display.sh
ensure_test_display
trap stop_test_display EXIT
scripts/wine-run.sh "$win32_build/tests/startup_bench.exe" "${1:-15}" | tr -d '\r'
