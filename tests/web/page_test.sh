#!/usr/bin/env bash
# The page in a real headless Chromium: installs the pinned accessibility
# scanner beside the build once, then runs the browser tests.
#   page_test.sh WEB_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
web=$(realpath "$1")
npm_dir=$web/../page-test
if [ ! -f "$npm_dir/node_modules/axe-core/axe.min.js" ]; then
  mkdir -p "$npm_dir"
  cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
# Debian's python3, which has the selenium package; the response's tests
# hold the page to the native vantrel-parts (VANTREL_PARTS names another).
status=0
/usr/bin/python3 "$here/page_test.py" "$web" "$npm_dir/node_modules/axe-core/axe.min.js" "$web/../screenshots" || status=1
/usr/bin/python3 "$here/page_rf_test.py" "$web" "${VANTREL_PARTS:-$here/../../build/host/vantrel-parts}" "$web/../screenshots" || status=1
exit $status
