#!/usr/bin/env bash
# Starts Vantrel on a headless display and saves pictures of its main
# window and its About box for the README:
#   scripts/screenshot.sh   writes screenshot.png and screenshot-about.png
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
command -v import >/dev/null && import -version >/dev/null 2>&1 || {
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
}
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target vantrel >/dev/null

source scripts/display.sh
ensure_test_display
ensure_wine_server
trap 'kill "${program:-}" 2>/dev/null; stop_test_display' EXIT
WINEPREFIX=$VANTREL_WINEPREFIX WINEDEBUG=-all wine build/win32/vantrel.exe &
program=$!

window_named()
{
  for _ in $(seq 100); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "screenshot: no window named '$1'" >&2
  exit 1
}

main=$(window_named "Vantrel     ZORVA Series")
sleep 1
import -window "$main" screenshot.png
eval "$(xdotool getwindowgeometry --shell "$main")"
# The About button stands at dialog units (162, 87) of the client area.
xdotool mousemove $((X + 3 + 162 * 2)) $((Y + HEIGHT - 3 - 244 + 87 * 2)) click 1
about=$(window_named "About Vantrel")
sleep 1
import -window "$about" screenshot-about.png
echo "wrote screenshot.png and screenshot-about.png"
