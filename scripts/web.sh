#!/usr/bin/env bash
# Builds the static page and serves it on this machine only:
#   scripts/web.sh [PORT]   (default 8000), then open the address it prints
# The page is build/wasm/web/: copy that folder to any web server, or open
# it from a local one; it needs nothing from any other host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset wasm >/dev/null
cmake --build --preset wasm >/dev/null
port=${1:-8000}
echo "Vantrel's page: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/wasm/web
