# Sourced by the test scripts: one headless X display and one persistent
# wineserver for a whole run, so each test does not pay for starting them.
VANTREL_WINEPREFIX=${VANTREL_WINEPREFIX:-$PWD/build/wineprefix-test}
export VANTREL_WINEPREFIX

start_test_display()
{
  scripts/wineprefix.sh "$VANTREL_WINEPREFIX" test
  # A display of its own, even on a desktop: the tests type and click.
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  TEST_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  WINEPREFIX=$VANTREL_WINEPREFIX wineserver -p
  # Wine's own background processes start with the first program and keep
  # its output open; start them here, so a test's output ends with the test.
  WINEPREFIX=$VANTREL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    wine wineboot </dev/null >/dev/null 2>&1 || true
}

stop_test_display()
{
  WINEPREFIX=$VANTREL_WINEPREFIX wineserver -k 2>/dev/null || true
  if [ -n "${TEST_XVFB_PID:-}" ]; then kill "$TEST_XVFB_PID" 2>/dev/null || true; fi
}
