# Sourced by the scripts that run Windows programs for tests: a headless X
# display of their own (even on a desktop: the tests type and click) and a
# persistent wineserver, shared by every program of a run.
VANTREL_WINEPREFIX=${VANTREL_WINEPREFIX:-$(realpath -m "$(dirname "${BASH_SOURCE[0]}")/../build/wineprefix-test")}
export VANTREL_WINEPREFIX
export WINEPREFIX=$VANTREL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

_display_alive()
{
  [ -e "/tmp/.X11-unix/X$1" ] && kill -0 "$2" 2>/dev/null
}

# Starts a headless X server on the first free display from the given
# number on, and waits for it: sets XVFB_NUMBER and XVFB_PID.
start_xvfb()
{
  XVFB_NUMBER=$1
  while [ -e "/tmp/.X$XVFB_NUMBER-lock" ] || [ -e "/tmp/.X11-unix/X$XVFB_NUMBER" ]; do
    XVFB_NUMBER=$((XVFB_NUMBER + 1))
  done
  # Nothing started here may keep the display lock (descriptor 8) open.
  setsid Xvfb ":$XVFB_NUMBER" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 8>&- &
  XVFB_PID=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$XVFB_NUMBER" ] && break; sleep 0.1; done
}

# Exports DISPLAY: this prefix's own display, started now if need be. It
# ends by itself once the wineserver has gone, so a run whose Wine server
# was idle for a while (a long test that runs elsewhere) gets a new one.
ensure_test_display()
{
  "$(dirname "${BASH_SOURCE[0]}")/wineprefix.sh" "$WINEPREFIX" test
  exec 8>"$WINEPREFIX.display.lock"
  flock 8
  local n pid
  # A fresh prefix has no display yet; a redirection that fails is
  # reported before any 2>/dev/null after it applies, so look first.
  if [ -f "$WINEPREFIX.display" ]; then
    read -r n pid <"$WINEPREFIX.display" || true
  fi
  if [ -z "${n:-}" ] || ! _display_alive "$n" "$pid"; then
    start_xvfb 90
    n=$XVFB_NUMBER pid=$XVFB_PID
    echo "$n $pid" >"$WINEPREFIX.display"
    export DISPLAY=":$n"
    ensure_wine_server 8>&-
    # Watch the server's socket rather than connect to it: a connection
    # would keep the server alive.
    local server
    server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
    setsid sh -c "sleep 15; while ls /tmp/wine-*/$server/socket /tmp/.wine-*/$server/socket 2>/dev/null | grep -q .; do
                    sleep 5; done; kill $pid" </dev/null >/dev/null 2>&1 8>&- &
  fi
  exec 8>&-
  export DISPLAY=":$n"
}

# One wineserver for all the programs of a run, not one each. Wine's own
# background processes (services, the desktop) are started with it, by a
# program of no output: programs that need them must not wait on them.
ensure_wine_server()
{
  if wineserver -p10 2>/dev/null; then
    wine wineboot </dev/null >/dev/null 2>&1 || true
  fi
}

stop_test_display()
{
  wineserver -k 2>/dev/null || true
}
