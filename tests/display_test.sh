#!/usr/bin/env bash
# The tests' headless display (scripts/display.sh) lives as long as what
# uses it, on a real Xvfb, in a prefix of the test's own and with TMPDIR
# away from /tmp (where Wine then keeps its server's socket):
# - the caller that started it ending, or another caller giving it up, or
#   one killed outright, leaves it to a caller that still holds it;
# - once no one holds it, it ends after its linger, and the next caller
#   gets a new one;
# - a display gone from under a caller is reported by its name.
#   display_test.sh
set -euo pipefail
work=$(mktemp -d)
export TMPDIR=$work/tmp VANTREL_WINEPREFIX=$work/prefix VANTREL_DISPLAY_LINGER_SECONDS=2
mkdir -p "$TMPDIR" "$VANTREL_WINEPREFIX"
# A prefix already made: Wine itself plays no part here.
touch "$VANTREL_WINEPREFIX/.vantrel-test"
declare -A callers=()
trap 'kill ${callers[*]} $(cut -d" " -f2 "$VANTREL_WINEPREFIX.display" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "display_test: $*" >&2; exit 1; }
display_sh=$(dirname "$(realpath "$0")")/../scripts/display.sh

# A caller: takes the display, writes "DISPLAY PID" to its file, holds it
# until its stop file appears, then gives it up.
caller()
{
  local name=$1
  (
    source "$display_sh"
    ensure_wine_server() { :; }
    ensure_test_display
    echo "$DISPLAY $VANTREL_DISPLAY_PID" >"$work/$name"
    while [ ! -e "$work/$name.stop" ]; do sleep 0.1; done
    stop_test_display
  ) </dev/null >/dev/null 2>"$work/$name.err" &
  callers[$name]=$!
}
shown()
{
  for _ in $(seq 300); do [ -s "$work/$1" ] && { cat "$work/$1"; return; }; sleep 0.1; done
  fail "caller $1 got no display: $(cat "$work/$1.err")"
}
alive() { [ -e "/tmp/.X11-unix/X${1#:}" ] && kill -0 "$2" 2>/dev/null; }
stop() { touch "$work/$1.stop"; }

caller first
read -r display pid <<<"$(shown first)"
caller second
caller third
[ "$(shown second)" = "$display $pid" ] && [ "$(shown third)" = "$display $pid" ] ||
  fail "the callers got different displays: $(shown second), $(shown third), not $display $pid"
# The caller that started it ends, another is killed: the third keeps it.
stop first
kill -9 "${callers[second]}"
wait "${callers[second]}" 2>/dev/null || true
sleep $((2 * VANTREL_DISPLAY_LINGER_SECONDS))
alive "$display" "$pid" || fail "the display $display ended while a caller still held it"
grep -q . "$work/first.err" && fail "a caller said: $(cat "$work/first.err")"

# The last one gives it up: it lingers, then ends.
stop third
for _ in $(seq 100); do alive "$display" "$pid" || break; sleep 0.1; done
alive "$display" "$pid" && fail "the display $display did not end once no one held it"

# The next caller gets a display of its own, and when it is taken away
# the caller says so, naming it.
(
  source "$display_sh"
  ensure_wine_server() { :; }
  ensure_test_display
  [ "$VANTREL_DISPLAY_PID" != "$pid" ] || fail "a caller got the display that had ended"
  report_lost_display "the check" || fail "the new display was reported lost"
  kill "$VANTREL_DISPLAY_PID"
  sleep 0.5
  message=$(report_lost_display "a window test" 2>&1) && fail "a display that went away was not reported"
  [ "$message" = "display: the test display $DISPLAY (Xvfb, process $VANTREL_DISPLAY_PID) went away while a window test ran" ] ||
    fail "the lost display was reported as: $message"
)
echo "display_test: $display outlived its starter and a killed caller, ended after the last; a lost display is named"
