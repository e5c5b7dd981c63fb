#!/usr/bin/env bash
# Prepares a Wine prefix that lays dialogs out the way Windows does:
#   scripts/wineprefix.sh DIR [test]
# Debian's Wine never loads the fonts it ships, so without this there is no
# raster "System" font and every dialog comes out at the wrong scale.
# "test" also turns off the crash dialog (a crashing test must fail, not
# wait for a click) and window-manager framing (Xvfb has no window manager,
# and Wine stalls each time a managed window hides without one).
set -euo pipefail
prefix=$(realpath -m "$1")
mode=${2:-user}
stamp="$prefix/.vantrel-$mode"
[ -f "$stamp" ] && exit 0

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
[ -f "$stamp" ] && exit 0

fonts=/usr/share/wine/fonts
[ -f "$prefix/system.reg" ] || wineboot -i >/dev/null 2>&1
wineserver -w

cp "$fonts/vgasys.fon" "$prefix/drive_c/windows/Fonts/vgasys.fon"
reg="$prefix/vantrel.reg"
{
  printf 'REGEDIT4\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n"System"="vgasys.fon"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts]\r\n"Path"="Z:\\\\usr\\\\share\\\\wine\\\\fonts"\r\n\r\n'
  if [ "$mode" = test ]; then
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
  fi
} >"$reg"
wine regedit /S "$reg" >/dev/null 2>&1
wineserver -w
touch "$stamp"
