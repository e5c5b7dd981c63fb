#!/usr/bin/env bash
# Runs a console program under Wine as a person runs it at a terminal:
# its output streams as it comes (scripts/wine-run.sh gathers it until
# the end), and an interrupt sent to this script reaches the program,
# which Wine turns into the console's Ctrl-C.
#   wine_live.sh PROGRAM.exe ARGUMENT...
set -uo pipefail
source "$(dirname "$(realpath "$0")")/../../scripts/display.sh"
ensure_test_display
ensure_wine_server
# The program takes no lease of the display's (descriptor 7); this script
# holds one while it runs.
wine "$@" 7>&- &
program=$!
trap 'kill -INT $program 2>/dev/null' INT
wait $program
status=$?
while kill -0 $program 2>/dev/null; do
  wait $program
  status=$?
done
exit $status
