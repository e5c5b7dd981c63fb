#!/usr/bin/env bash
# The release script as a maintainer runs it, in throwaway git clones of
# the source whose last commit is the working tree under test, made long
# ago:
# - it refuses, before it builds anything, a tree that is not a git
#   checkout, changes not committed, an untracked file, and a version
#   that CHANGELOG.md has no section for;
# - two clones in different folders and time zones, with one
#   SOURCE_DATE_EPOCH, give byte-identical zips holding exactly the
#   programs and the guide, and the page, with their checksums beside them;
# - SOURCE_DATE_EPOCH=0 dates every entry 1980-01-01, the zip format's
#   first day; without SOURCE_DATE_EPOCH the build and the entries carry
#   the last commit's date. These runs find build/ and dist/ in the clone,
#   which the refusal of untracked files must let pass;
# - a temporary folder (TMPDIR) inside the checkout, as some CI machines
#   keep it, is neither cloned nor refused: the clones are made from a
#   clone of the source that holds the temporary folder they are made in,
#   and the first release runs with its TMPDIR inside its own clone.
#   release_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
fail() { echo "release_test: $*" >&2; exit 1; }

export GIT_AUTHOR_NAME="Release test" GIT_AUTHOR_EMAIL="release-test@example.invalid"
export GIT_COMMITTER_NAME=$GIT_AUTHOR_NAME GIT_COMMITTER_EMAIL=$GIT_AUTHOR_EMAIL
# Late in a UTC day: a date taken in a time zone ahead of UTC is the next day.
commit_date=2011-04-05T23:30:00Z
chosen_epoch=1767225600  # 2026-01-01 00:00 UTC
# Fourteen hours ahead of UTC, the farthest any place is.
far_zone=Pacific/Kiritimati
[ "$(TZ=$far_zone date -d @$chosen_epoch +%z)" = +1400 ] || fail "no time zone data for $far_zone"

# A clone of a source with its working tree, untracked files too, as one
# more commit on top, dated commit_date; the temporary folder, where this
# test and whatever else runs keep their files, is no part of the tree.
clone()
{
  local from dir=$2 temporary outside_temporary=()
  from=$(realpath "$1")
  temporary=$(realpath -m "${TMPDIR:-/tmp}")
  case $temporary/ in "$from"/?*) outside_temporary=(":(exclude)${temporary#"$from"/}") ;; esac
  git clone -q "$from" "$dir"
  (cd "$from" && git ls-files -z -co --exclude-standard -- . "${outside_temporary[@]}" |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$dir"
  (cd "$from" && git ls-files -z --deleted) | (cd "$dir" && xargs -0r rm -f --)
  git -C "$dir" add --all
  GIT_AUTHOR_DATE=$commit_date GIT_COMMITTER_DATE=$commit_date git -C "$dir" commit -q --allow-empty -m "The tree under test"
}

# The source as a CI machine with TMPDIR inside its checkout has it, with a
# file of another program in that folder; everything below is made there.
outer=$top/source
clone "$source_dir" "$outer"
export TMPDIR=$outer/tmp
mkdir "$TMPDIR"
echo "another program's file" >"$TMPDIR/other-program.tmp"
work=$(mktemp -d)

version=$(sed -n 's/^#define VANTREL_VERSION_TEXT "\(.*\)"$/\1/p' "$source_dir/res/version.h")
zip=vantrel-$version-win32.zip
web=vantrel-$version-web.zip

# Runs the release in a tree that must refuse it, and checks the message.
expect_refusal()
{
  local dir=$1 message=$2 status=0
  "$dir/scripts/release.sh" "$dir/dist" >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" -eq 1 ] || fail "a release with $message ended with status $status"
  grep -qF "release: $message" "$work/err" || fail "the refusal does not say \"$message\":"$'\n'"$(cat "$work/err")"
  [ ! -e "$dir/build" ] && [ ! -e "$dir/dist" ] || fail "a release with $message built something"
}

refused=$work/refused
clone "$outer" "$refused"
mkdir "$work/copy"
git -C "$refused" archive HEAD | tar -xf - -C "$work/copy"
expect_refusal "$work/copy" "$work/copy is not a git checkout"
echo "one more line" >>"$refused/README.md"
expect_refusal "$refused" "the working tree has changes that are not committed"
grep -q "^ M README.md$" "$work/err" || fail "the refusal does not name the changed file"
git -C "$refused" checkout -q -- README.md
touch "$refused/notes.txt"
expect_refusal "$refused" "the working tree has changes that are not committed"
grep -q "^?? notes.txt$" "$work/err" || fail "the refusal does not name the untracked file"
rm "$refused/notes.txt"
sed -i 's/^#define VANTREL_VERSION_TEXT .*/#define VANTREL_VERSION_TEXT "9.8.7"/' "$refused/res/version.h"
git -C "$refused" commit -q -am "A version without a changelog section"
expect_refusal "$refused" "CHANGELOG.md has no section for version 9.8.7"

list_zip()
{
  python3 - "$1" <<'PY'
import sys, zipfile
for e in zipfile.ZipFile(sys.argv[1]).infolist():
    print(e.filename, "%04d-%02d-%02d %02d:%02d:%02d" % e.date_time, oct(e.external_attr >> 16))
PY
}
# Checks that every entry of both zips in a folder carries one date.
expect_entry_dates()
{
  local dist=$1 date=$2 z dates
  for z in "$zip" "$web"; do
    dates=$(list_zip "$dist/$z" | cut -d' ' -f2,3 | sort -u)
    [ "$dates" = "$date" ] || fail "$z's entries are dated $dates, not $date"
  done
}

first=$work/first
second=$work/second/deeper
clone "$outer" "$first"
clone "$outer" "$second"
[ "$(git -C "$first" ls-files)" = "$(git -C "$outer" ls-files)" ] ||
  fail "the clone holds more than the source's files: $(git -C "$first" ls-files tmp | head -n 3)"
mkdir "$first/tmp"
echo "a compiler's file" >"$first/tmp/compiler.tmp"
TMPDIR=$first/tmp TZ=UTC SOURCE_DATE_EPOCH=$chosen_epoch "$first/scripts/release.sh" "$first/dist" >/dev/null ||
  fail "the release refuses a clone that keeps its TMPDIR inside"
rm -r "$first/tmp"
TZ=$far_zone SOURCE_DATE_EPOCH=$chosen_epoch "$second/scripts/release.sh" "$second/dist" >/dev/null
a=$first/dist/$zip
cmp "$a" "$second/dist/$zip" || fail "two runs gave different zips"
cmp "$first/dist/$web" "$second/dist/$web" || fail "two runs gave different page zips"
[ "$(wc -l <"$first/dist/SHA256SUMS")" -eq 2 ] || fail "SHA256SUMS does not name both zips"
(cd "$first/dist" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not hold the zips' digests"

listing=$(list_zip "$a")
[ "$listing" = "vantrel.exe 2026-01-01 00:00:00 0o100644
vantrel-parts.exe 2026-01-01 00:00:00 0o100644
README.txt 2026-01-01 00:00:00 0o100644" ] || fail "the zip holds:"$'\n'"$listing"
listing=$(list_zip "$first/dist/$web" | cut -d' ' -f1 | tr '\n' ' ')
[ "$listing" = "index.html style.css app.js vantrel.wasm.gz schematic.png " ] || fail "the page zip holds: $listing"
expect_entry_dates "$second/dist" "2026-01-01 00:00:00"

mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$a")
cmp "$work/unpacked/vantrel.exe" "$first/build/release/vantrel.exe" || fail "the zip's exe is not the built one"
for tree in "$first" "$second"; do
  grep -q "Build: 2026-01-01" "$tree/build/release/generated/build_date.h" ||
    fail "the exe's build date does not follow SOURCE_DATE_EPOCH in $tree"
done
readme=$work/unpacked/README.txt
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme")
[ "$lines" -gt 20 ] && [ "$lines" -eq "$crlf" ] || fail "README.txt has $crlf Windows line ends in $lines lines"
head -n 1 "$readme" | grep -q "^Vantrel $version"$'\r$' || fail "README.txt does not name the version"
for topic in "0.09" "54 MHz" "full stop" "Esc" "C1 and C2" "L1 and L2" "vantrel-parts" "source" \
             "About shows the build date,"; do
  grep -q "$topic" "$readme" || fail "README.txt says nothing of $topic"
done

# The same clone again: its build/ and dist/ are ignored, not refused.
SOURCE_DATE_EPOCH=0 "$first/scripts/release.sh" "$first/dist/epoch-zero" >/dev/null ||
  fail "the release fails with SOURCE_DATE_EPOCH=0"
expect_entry_dates "$first/dist/epoch-zero" "1980-01-01 00:00:00"
TZ=$far_zone env -u SOURCE_DATE_EPOCH "$first/scripts/release.sh" "$first/dist/by-commit" >/dev/null
expect_entry_dates "$first/dist/by-commit" "2011-04-05 23:30:00"
grep -q "Build: 2011-04-05" "$first/build/release/generated/build_date.h" ||
  fail "without SOURCE_DATE_EPOCH the build is not dated by the last commit: $(cat "$first/build/release/generated/build_date.h")"
echo "release_test: $(cat "$first/dist/SHA256SUMS"), $(stat -c %s "$a") bytes, twice; refusals, 1980 and the commit's date"
