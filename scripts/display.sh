# Sourced by the scripts that run Windows programs for tests: a headless X
# display of their own (even on a desktop: the tests type and click) and a
# persistent wineserver, shared by every program of a run.
VANTREL_WINEPREFIX=${VANTREL_WINEPREFIX:-$(realpath -m "$(dirname "${BASH_SOURCE[0]}")/../build/wineprefix-test")}
export VANTREL_WINEPREFIX
export WINEPREFIX=$VANTREL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The display lives as long as anything still uses it: each caller of
# ensure_test_display holds a lease, a shared lock on the prefix's lease
# file on descriptor 7, which what it starts inherits and which ends with
# the last process that holds it, however it ends. A watcher ends the
# display, and the prefix's Wine server with it, only when no lease has
# been held for this long, and only under the lock that a new lease is
# taken under. Neither an idle Wine server nor another caller's end can
# take it from a test that runs.
DISPLAY_LINGER_SECONDS=${VANTREL_DISPLAY_LINGER_SECONDS:-30}
# Xvfb may be slow to come up on a busy machine.
XVFB_START_SECONDS=60

_display_record() { echo "$WINEPREFIX.display"; }
_display_lock() { echo "$WINEPREFIX.display.lock"; }
_display_leases() { echo "$WINEPREFIX.display.leases"; }

# Whether display N is up and served by process PID: its socket is there
# and its lock names that process, not another server that took the number.
_display_alive()
{
  local owner
  [ -e "/tmp/.X11-unix/X$1" ] && kill -0 "$2" 2>/dev/null &&
    read -r owner 2>/dev/null <"/tmp/.X$1-lock" && [ "$owner" = "$2" ]
}

# Starts a headless X server on the first free display from the given
# number on, and waits for it: sets XVFB_NUMBER and XVFB_PID. A number that
# another server takes first (another checkout's tests start theirs at the
# same moment) is passed over.
start_xvfb()
{
  XVFB_NUMBER=$1
  # Without job control, setsid detaches the server in place, so that $!
  # is the server itself.
  local monitor=${-//[^m]/}
  set +m
  while :; do
    while [ -e "/tmp/.X$XVFB_NUMBER-lock" ] || [ -e "/tmp/.X11-unix/X$XVFB_NUMBER" ]; do
      XVFB_NUMBER=$((XVFB_NUMBER + 1))
    done
    # Nothing started here may hold the display lock (8) or a lease (7).
    setsid Xvfb ":$XVFB_NUMBER" -screen 0 1024x768x24 -nolisten tcp -noreset </dev/null >/dev/null 2>&1 7>&- 8>&- &
    XVFB_PID=$!
    local waited=0
    while kill -0 "$XVFB_PID" 2>/dev/null && ! _display_alive "$XVFB_NUMBER" "$XVFB_PID" &&
      [ "$waited" -lt $((XVFB_START_SECONDS * 10)) ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    _display_alive "$XVFB_NUMBER" "$XVFB_PID" && break
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      kill "$XVFB_PID"
      [ -n "$monitor" ] && set -m
      echo "display: Xvfb :$XVFB_NUMBER did not come up in $XVFB_START_SECONDS s" >&2
      return 1
    fi
    XVFB_NUMBER=$((XVFB_NUMBER + 1))
  done
  [ -n "$monitor" ] && set -m
  return 0
}

# Exports DISPLAY: this prefix's own display, started now if need be, and
# takes a lease on it for the caller (see above), given up by
# stop_test_display or the caller's end.
ensure_test_display()
{
  "$(dirname "${BASH_SOURCE[0]}")/wineprefix.sh" "$WINEPREFIX" test
  exec 8>"$(_display_lock)"
  flock 8
  exec 7>>"$(_display_leases)"
  flock -s 7
  local n pid
  # A fresh prefix has no display yet; a redirection that fails is
  # reported before any 2>/dev/null after it applies, so look first.
  if [ -f "$(_display_record)" ]; then
    read -r n pid <"$(_display_record)" || true
  fi
  if [ -z "${n:-}" ] || ! _display_alive "$n" "$pid"; then
    if ! start_xvfb 90; then
      exec 8>&-
      return 1
    fi
    n=$XVFB_NUMBER pid=$XVFB_PID
    echo "$n $pid" >"$(_display_record)"
    export DISPLAY=":$n"
    ensure_wine_server 8>&-
    setsid bash -c 'source "$1" && _watch_display "$2" "$3"' watch-display "${BASH_SOURCE[0]}" "$n" "$pid" \
      </dev/null >/dev/null 2>&1 7>&- 8>&- &
  fi
  exec 8>&-
  export DISPLAY=":$n" VANTREL_DISPLAY_PID=$pid
}

# Says, on standard error, when the display that ensure_test_display gave
# has gone: what ran on it lost it, whatever it printed itself.
report_lost_display()
{
  local what=$1
  _display_alive "${DISPLAY#:}" "${VANTREL_DISPLAY_PID:-}" && return 0
  echo "display: the test display $DISPLAY (Xvfb, process ${VANTREL_DISPLAY_PID:-unknown}) went away while $what ran" >&2
  return 1
}

# The watcher, detached: waits until no one holds a lease, lets the
# display linger, and ends it once it is still unused.
_watch_display()
{
  local n=$1 pid=$2
  while kill -0 "$pid" 2>/dev/null; do
    # A prefix removed (build/ deleted) leaves no one a way to the display.
    flock -x "$(_display_leases)" true 2>/dev/null || { kill "$pid"; return 0; }
    sleep "$DISPLAY_LINGER_SECONDS"
    _end_unused_display "$n" "$pid" && return 0
  done
}

# Ends display N (process PID) and the prefix's Wine server, whose desktop
# is on it, if no one holds a lease: false when someone does. A record
# that names another display (this one died and was replaced) is left be.
_end_unused_display()
{
  local n=$1 pid=$2
  (
    flock 8
    flock -n -x 7 || exit 1
    local record
    read -r record 2>/dev/null <"$(_display_record)" || true
    [ "$record" = "$n $pid" ] || exit 0
    wineserver -k 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$(_display_record)"
  ) 8>"$(_display_lock)" 7>>"$(_display_leases)"
}

# One wineserver for all the programs of a run, not one each. Wine's own
# background processes (services, the desktop) are started with it, by a
# program of no output: programs that need them must not wait on them.
# They take no lease: the display is the callers', not the server's.
ensure_wine_server()
{
  if wineserver -p10 2>/dev/null 7>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 7>&- || true
  fi
}

# Gives up the caller's lease, and ends the display at once when no one
# else holds one; a test run that still uses it keeps it.
stop_test_display()
{
  exec 7>&-
  local n pid
  if [ -f "$(_display_record)" ] && read -r n pid <"$(_display_record)"; then
    _end_unused_display "$n" "$pid" || true
  fi
}
