#!/usr/bin/env bash
# Prints what one whole calculation costs, against the C library's strtod
# and snprintf doing the same work; then the start-up figures of
# scripts/benchmark-startup.sh: one run of vantrel-parts against a bare C
# program, and the window program against a bare dialog program built the
# same way. VANTREL_HOST_BUILD names another host build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
host_build=${VANTREL_HOST_BUILD:-build/host}
cmake --preset host -B "$host_build" >/dev/null
cmake --build "$host_build" --target bench_calculation >/dev/null
out=$("$host_build/tests/bench_calculation" --benchmark_min_time=0.5 --benchmark_repetitions=5 \
      --benchmark_report_aggregates_only=true 2>/dev/null)
echo "$out" | grep -E '_median'
echo "$out" | awk '/VantrelCalculation_median/ {v=$2} /CLibraryCalculation_median/ {c=$2}
  END {printf "calculation: vantrel %.1f ns, C library %.1f ns, ratio %.2f\n", v, c, v/c}'
echo "$out" | awk '/VantrelResponse_median/ {v=$2} /ModelSweep_median/ {m=$2}
  END {printf "response of one report: %.1f us, S at the 1,001 sweep points %.1f us, ratio %.3f\n", v/1000, m/1000, v/m}'

scripts/benchmark-startup.sh

# What a user downloads, against the window alone: the exes, the page's
# module and the whole page, as the presets build them.
for file in build/win32/vantrel.exe build/win32/vantrel-parts.exe build/wasm/vantrel.wasm build/wasm/web/vantrel.wasm.gz; do
  if [ -f "$file" ]; then
    printf '%s: %d bytes, %.1f times the window\n' "$file" "$(stat -c %s "$file")" \
      "$(awk -v a="$(stat -c %s "$file")" -v b="$(stat -c %s build/win32/vantrel.exe 2>/dev/null || echo 1)" 'BEGIN {print a / b}')"
  fi
done
# The page as a browser downloads it: every file of its folder, and each
# compressed by gzip -9, as a web server that compresses would send it.
if [ -d build/wasm/web ]; then
  files=0 total=0 compressed=0
  for file in build/wasm/web/*; do
    files=$((files + 1))
    total=$((total + $(stat -c %s "$file")))
    compressed=$((compressed + $(gzip -9 -n -c "$file" | wc -c)))
  done
  printf 'the page: %d bytes in %d files (bound 131,072), %d gzip -9, %.1f times the window\n' \
    "$total" "$files" "$compressed" "$(awk -v a="$total" -v b="$(stat -c %s build/win32/vantrel.exe 2>/dev/null || echo 1)" 'BEGIN {print a / b}')"
fi
