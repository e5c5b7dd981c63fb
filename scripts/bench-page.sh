#!/usr/bin/env bash
# The page's measurement against the command's: a 100,001-point file
# chosen in the page in headless Chromium, from the choice to the page
# showing it, against the native vantrel-parts --measured FILE --svg OUT,
# a whole process (tests/benchmarks/page_bench.py), the median of RUNS
# runs of each (default 5) and their ratio.
#   bench-page.sh [RUNS]
# VANTREL_HOST_BUILD names another host build folder (default build/host).
set -euo pipefail
cd "$(dirname "$0")/.."
host_build=${VANTREL_HOST_BUILD:-build/host}
cmake --preset host -B "$host_build" >/dev/null
cmake --build "$host_build" --target vantrel-parts >/dev/null
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target web_files >/dev/null
/usr/bin/python3 tests/benchmarks/page_bench.py build/wasm/web "$host_build/vantrel-parts" "${1:-5}"
