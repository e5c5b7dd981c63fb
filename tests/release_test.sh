#!/usr/bin/env bash
# The Windows download is reproducible: the release script run on two
# copies of the source in different folders, with one SOURCE_DATE_EPOCH,
# gives byte-identical zips holding exactly the program, the parts command
# and the guide, with the right checksum beside them.
#   release_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "release_test: $*" >&2; exit 1; }
export SOURCE_DATE_EPOCH=1767225600  # 2026-01-01 00:00 UTC

for copy in first second/deeper; do
  mkdir -p "$work/$copy"
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) | tar -xf - -C "$work/$copy"
  "$work/$copy/scripts/release.sh" "$work/$copy/dist" >/dev/null
done
version=$(sed -n 's/^#define VANTREL_VERSION_TEXT "\(.*\)"$/\1/p' "$source_dir/res/version.h")
zip=vantrel-$version-win32.zip
a=$work/first/dist/$zip
b=$work/second/deeper/dist/$zip
cmp "$a" "$b" || fail "two runs gave different zips"
web=vantrel-$version-web.zip
cmp "$work/first/dist/$web" "$work/second/deeper/dist/$web" || fail "two runs gave different page zips"
[ "$(wc -l <"$work/first/dist/SHA256SUMS")" -eq 2 ] || fail "SHA256SUMS does not name both zips"
(cd "$work/first/dist" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not hold the zip's digest"

list_zip()
{
  python3 - "$1" <<'PY'
import sys, zipfile
for e in zipfile.ZipFile(sys.argv[1]).infolist():
    print(e.filename, "%04d-%02d-%02d %02d:%02d:%02d" % e.date_time, oct(e.external_attr >> 16))
PY
}
listing=$(list_zip "$a")
[ "$listing" = "vantrel.exe 2026-01-01 00:00:00 0o100644
vantrel-parts.exe 2026-01-01 00:00:00 0o100644
README.txt 2026-01-01 00:00:00 0o100644" ] || fail "the zip holds:"$'\n'"$listing"
listing=$(list_zip "$work/first/dist/$web" | cut -d' ' -f1 | tr '\n' ' ')
[ "$listing" = "index.html style.css app.js vantrel.wasm schematic.bmp " ] || fail "the page zip holds: $listing"

mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$a")
cmp "$work/unpacked/vantrel.exe" "$work/first/build/release/vantrel.exe" || fail "the zip's exe is not the built one"
grep -q "Build: 2026-01-01" "$work/first/build/release/generated/build_date.h" || fail "the exe's build date does not follow SOURCE_DATE_EPOCH"
readme=$work/unpacked/README.txt
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme")
[ "$lines" -gt 20 ] && [ "$lines" -eq "$crlf" ] || fail "README.txt has $crlf Windows line ends in $lines lines"
head -n 1 "$readme" | grep -q "^Vantrel $version"$'\r$' || fail "README.txt does not name the version"
for topic in "0.09" "54 MHz" "full stop" "Esc" "C1 and C2" "L1 and L2" "vantrel-parts" "source"; do
  grep -q "$topic" "$readme" || fail "README.txt says nothing of $topic"
done
echo "release_test: $(cat "$work/first/dist/SHA256SUMS"), $(stat -c %s "$a") bytes, twice"
