#!/usr/bin/env bash
# Makes the Windows download and its checksum:
#   scripts/release.sh [OUTPUT_DIR]   writes OUTPUT_DIR/vantrel-VERSION-win32.zip
#                                     and OUTPUT_DIR/SHA256SUMS (default: dist)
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

# The guide for Windows users, with Windows line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' res/release-readme.txt >"$build/README.txt"
mkdir -p "$out"
zip=vantrel-$version-win32.zip
python3 scripts/zip_release.py "$out/$zip" "$SOURCE_DATE_EPOCH" \
  "vantrel.exe=$build/vantrel.exe" "vantrel-parts.exe=$build/vantrel-parts.exe" "README.txt=$build/README.txt"
(cd "$out" && sha256sum "$zip" >SHA256SUMS)
echo "release: $out/$zip ($(stat -c %s "$out/$zip") bytes)"
cat "$out/SHA256SUMS"
