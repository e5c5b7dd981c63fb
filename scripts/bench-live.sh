#!/usr/bin/env bash
# --vna's figure: the time from a sweep's last point to its advice, for
# the command and for the page, against the tests' simulated NanoVNA (401
# points at 14 MHz), beside the sweep's own time and a whole
# vantrel-parts --measured process of the same sweep timed in the same
# run (tests/benchmarks/bench_live.py says how).
#   bench-live.sh [SWEEPS]
# VANTREL_HOST_BUILD and VANTREL_WASM_BUILD name other build folders
# (default build/host and build/wasm).
set -euo pipefail
cd "$(dirname "$0")/.."
host_build=${VANTREL_HOST_BUILD:-build/host}
wasm_build=${VANTREL_WASM_BUILD:-build/wasm}
cmake --preset host -B "$host_build" >/dev/null
cmake --build "$host_build" --target vantrel-parts >/dev/null
cmake --preset wasm -B "$wasm_build" >/dev/null
cmake --build "$wasm_build" --target web_files >/dev/null
/usr/bin/python3 tests/benchmarks/bench_live.py "$host_build/vantrel-parts" "$wasm_build/web" "${1:-30}"
