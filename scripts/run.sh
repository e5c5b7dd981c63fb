#!/usr/bin/env bash
# Builds Vantrel if needed and starts it under Wine, in a prefix of its own
# inside the build tree. (On Windows, simply start build/win32/vantrel.exe.)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target vantrel >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no X display to show the window on (DISPLAY is not set)" >&2
  exit 1
fi
prefix=${VANTREL_WINEPREFIX:-$PWD/build/wineprefix}
scripts/wineprefix.sh "$prefix" user
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" exec wine build/win32/vantrel.exe
