#!/usr/bin/env bash
# Runs a Windows program from the build tree under Wine, in the test prefix.
# CTest uses this as the cross-compiling emulator.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export WINEPREFIX=${VANTREL_WINEPREFIX:-$here/../build/wineprefix-test}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$here/wineprefix.sh" "$WINEPREFIX" test
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" wine "$@"
fi
exec wine "$@"
