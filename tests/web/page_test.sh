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
# The response's tests hold the page to the native vantrel-parts of the
# same sources (VANTREL_PARTS names another): built here, in the host
# preset, when only the page was built, and brought up to date otherwise.
native=${VANTREL_PARTS:-}
if [ -z "$native" ]; then
  source_dir=$(realpath "$here/../..")
  native=$source_dir/build/host/vantrel-parts
  build_log=$web/../page-test/native-build.log
  build="cmake --preset host && cmake --build --preset host --target vantrel-parts -j 4"
  if ! (cd "$source_dir" && { [ -f build/host/CMakeCache.txt ] || cmake --preset host; } &&
        cmake --build --preset host --target vantrel-parts -j 4) >"$build_log" 2>&1; then
    cat "$build_log" >&2
    echo "page_test: the native vantrel-parts did not build; in $source_dir run: $build" >&2
    exit 1
  fi
fi
# Debian's python3, which has the selenium package.
status=0
/usr/bin/python3 "$here/page_test.py" "$web" "$npm_dir/node_modules/axe-core/axe.min.js" "$web/../screenshots" || status=1
/usr/bin/python3 "$here/page_rf_test.py" "$web" "$native" "$web/../screenshots" || status=1
/usr/bin/python3 "$here/page_vna_test.py" "$web" "$native" || status=1
exit $status
