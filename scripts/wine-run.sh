#!/usr/bin/env bash
# Runs a Windows program from the build tree under Wine, in the test prefix
# and on the test display. CTest uses this as the cross-compiling emulator.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/display.sh"
ensure_test_display
ensure_wine_server
# Wine's background processes (services, the desktop) start from whichever
# program first needs them and inherit its output; the output goes through
# files so that what reads it sees the end when the program ends.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
# Standard input passes through, for a program that reads a list from it;
# a terminal does not: nothing run here is typed at.
if [ -t 0 ]; then
  exec </dev/null
fi
status=0
# The program takes no lease of the display's (descriptor 7): this script
# holds one while it runs, and Wine's processes that outlive it must not.
wine "$@" >"$output" 2>"$errors" 7>&- || status=$?
cat "$output"
cat "$errors" >&2
report_lost_display "$1" || true
exit $status
