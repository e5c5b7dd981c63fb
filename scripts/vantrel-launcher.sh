#!/usr/bin/env bash
# Installed as bin/vantrel: starts the Vantrel window under Wine, in a Wine
# prefix of its own under the user's data folder, prepared so that dialogs
# lay out as on Windows. The exe and the preparing script are installed
# beside each other in share/vantrel.
set -euo pipefail
share=$(dirname "$(readlink -f "$0")")/../share/vantrel
prefix=${VANTREL_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/vantrel/wineprefix}
if ! command -v wine >/dev/null; then
  echo "vantrel: Vantrel runs under Wine, which is not installed (Debian: wine wine32:i386 fonts-wine)" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "vantrel: no X display to show the window on (DISPLAY is not set)" >&2
  exit 1
fi
"$share/wineprefix.sh" "$prefix" user
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" exec wine "$share/vantrel.exe"
