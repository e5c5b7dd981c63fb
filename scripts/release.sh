#!/usr/bin/env bash
# Makes the downloads and their checksums:
#   scripts/release.sh [OUTPUT_DIR]   writes, in OUTPUT_DIR (default: dist),
#     vantrel-VERSION-win32.zip   the Windows programs and their guide
#     vantrel-VERSION-web.zip     the static page, for any web server
#     SHA256SUMS                  both zips' SHA-256
# The zip is reproducible: with the same SOURCE_DATE_EPOCH (by default the
# time of the last commit) two runs in any folders give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
out=$(realpath -m "${1:-dist}")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "release: not a git checkout: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^#define VANTREL_VERSION_TEXT "\(.*\)"$/\1/p' res/version.h)
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$build" --target vantrel vantrel-parts -j 4 >/dev/null
web_build=build/release-web
cmake -S . -B "$web_build" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake >/dev/null
cmake --build "$web_build" --target vantrel_web web_files -j 4 >/dev/null

# The guide for Windows users, with Windows line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' res/release-readme.txt >"$build/README.txt"
mkdir -p "$out"
zip=vantrel-$version-win32.zip
python3 scripts/zip_release.py "$out/$zip" "$SOURCE_DATE_EPOCH" \
  "vantrel.exe=$build/vantrel.exe" "vantrel-parts.exe=$build/vantrel-parts.exe" "README.txt=$build/README.txt"
web_zip=vantrel-$version-web.zip
site=()
for f in index.html style.css app.js vantrel.wasm schematic.bmp; do site+=("$f=$web_build/web/$f"); done
python3 scripts/zip_release.py "$out/$web_zip" "$SOURCE_DATE_EPOCH" "${site[@]}"
(cd "$out" && sha256sum "$zip" "$web_zip" >SHA256SUMS)
for z in "$zip" "$web_zip"; do echo "release: $out/$z ($(stat -c %s "$out/$z") bytes)"; done
cat "$out/SHA256SUMS"
