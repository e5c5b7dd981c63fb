#!/usr/bin/env bash
# Makes the downloads and their checksums:
#   scripts/release.sh [OUTPUT_DIR]   writes, in OUTPUT_DIR (default: dist),
#     vantrel-VERSION-win32.zip   the Windows programs and their guide
#     vantrel-VERSION-web.zip     the static page, for any web server
#     SHA256SUMS                  both zips' SHA-256
# The zips are reproducible: with the same SOURCE_DATE_EPOCH (by default
# the time of the last commit) two runs in any folders, in any time zone,
# give the same bytes. A release is made from a commit: the script refuses,
# before it builds anything, a working tree with changes or untracked files,
# and a version that CHANGELOG.md has no section for.
set -euo pipefail
cd "$(dirname "$0")/.."
refuse() { echo "release: $*" >&2; exit 1; }

checkout=$(git rev-parse --show-toplevel 2>&1) ||
  refuse "$(pwd) is not a git checkout; a release is made from a commit ($checkout)"
# A folder inside another checkout (a copy unpacked in its temporary
# folder) is no checkout of its own.
[ "$(realpath "$checkout")" = "$(pwd -P)" ] ||
  refuse "$(pwd) is not a git checkout; a release is made from a commit (it lies inside $checkout)"
# Files that git ignores (build/, dist/) are not the release's source, nor
# is a temporary folder kept inside the checkout (TMPDIR, as some CI
# machines set it), which the compilers and everything else write in.
temporary=$(realpath -m "${TMPDIR:-/tmp}")
outside_temporary=()
case $temporary/ in "$checkout"/?*) outside_temporary=(":(exclude)${temporary#"$checkout"/}") ;; esac
changes=$(git status --porcelain --untracked-files=normal -- . "${outside_temporary[@]}")
[ -z "$changes" ] ||
  refuse "the working tree has changes that are not committed; commit them or set them aside first:"$'\n'"$changes"
version=$(sed -n 's/^#define VANTREL_VERSION_TEXT "\(.*\)"$/\1/p' res/version.h)
[ -n "$version" ] || refuse "res/version.h defines no VANTREL_VERSION_TEXT"
awk -v heading="## [$version]" 'index($0, heading) == 1 { found = 1 } END { exit !found }' CHANGELOG.md ||
  refuse "CHANGELOG.md has no section for version $version; add one headed \"## [$version] - YYYY-MM-DD\""

scripts/setup.sh
out=$(realpath -m "${1:-dist}")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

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
for f in index.html style.css app.js vantrel.wasm.gz schematic.png; do site+=("$f=$web_build/web/$f"); done
python3 scripts/zip_release.py "$out/$web_zip" "$SOURCE_DATE_EPOCH" "${site[@]}"
(cd "$out" && sha256sum "$zip" "$web_zip" >SHA256SUMS)
for z in "$zip" "$web_zip"; do echo "release: $out/$z ($(stat -c %s "$out/$z") bytes)"; done
cat "$out/SHA256SUMS"
