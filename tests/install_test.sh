#!/usr/bin/env bash
# Installs both builds into an empty prefix as the README says, checks
# every file (the native command stripped, needing the C library alone),
# starts the installed launcher headless through a symbolic link in
# another folder and sees the window with its start-up values, closes it,
# then removes what the install manifests list and finds the prefix as it
# was.
#   install_test.sh HOST_BUILD WIN32_BUILD PROBE_EXE
set -euo pipefail
host_build=$1 win32_build=$2 probe=$3
source "$(dirname "$0")/../scripts/display.sh"
work=$(mktemp -d)
# A display of the test's own, for the prefix of its own that the launcher
# makes: nothing of the tests' shared display and Wine server is used.
start_xvfb 120
trap 'WINEPREFIX="$work/data/vantrel/wineprefix" wineserver -k 2>/dev/null || true; kill $XVFB_PID; rm -rf "$work"' EXIT
export DISPLAY=":$XVFB_NUMBER"
prefix=$work/prefix
mkdir -p "$prefix"
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$host_build" --prefix "$prefix" >/dev/null
cp "$host_build/install_manifest.txt" "$work/host_manifest.txt"
cmake --install "$win32_build" --prefix "$prefix" >/dev/null
cp "$win32_build/install_manifest.txt" "$work/win32_manifest.txt"

expected="bin/vantrel
bin/vantrel-parts
share/applications/vantrel.desktop
share/icons/hicolor/32x32/apps/vantrel.png
share/vantrel/vantrel.exe
share/vantrel/wineprefix.sh"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "installed files differ:"$'\n'"$installed"
[ -x "$prefix/bin/vantrel" ] && [ -x "$prefix/bin/vantrel-parts" ] || fail "a program is not executable"
cmp -s "$win32_build/vantrel.exe" "$prefix/share/vantrel/vantrel.exe" || fail "the installed exe is not the built one"
file -b "$prefix/bin/vantrel-parts" | grep -q ELF || fail "bin/vantrel-parts is not a native program"
"$prefix/bin/vantrel-parts" 9.0 | grep -q "353.7 pF" || fail "the installed vantrel-parts does not calculate"
sections=$(readelf -S --wide "$prefix/bin/vantrel-parts" | { grep -oE '\.(debug_[a-z_]+|symtab)' || true; } | sort -u | tr '\n' ' ')
[ -z "$sections" ] || fail "bin/vantrel-parts is not stripped: it has $sections"
needed=$(readelf -d "$prefix/bin/vantrel-parts" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
[ "$needed" = "libc.so.6 " ] || fail "bin/vantrel-parts needs more than the C library: $needed"

desktop=$prefix/share/applications/vantrel.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
for key in "Name=Vantrel" "Exec=$prefix/bin/vantrel" "Icon=vantrel" "Categories=Network;HamRadio;" "Type=Application"; do
  grep -qxF "$key" "$desktop" || fail "the desktop entry lacks $key"
done
grep -q '^Comment=.' "$desktop" || fail "the desktop entry has no comment"
head -c 16 "$prefix/share/icons/hicolor/32x32/apps/vantrel.png" | od -An -tx1 | tr -d ' \n' |
  grep -q '^89504e470d0a1a0a0000000d49484452' || fail "the icon is not a PNG"

# The launcher's own prefix under the user's data folder; made ready for
# a display without a window manager first, as the tests' prefix is.
export XDG_DATA_HOME=$work/data
launcher_prefix=$XDG_DATA_HOME/vantrel/wineprefix
"$(dirname "$0")/../scripts/wineprefix.sh" "$launcher_prefix" test
# Started as a link in a folder of its own (as from ~/bin), named by a
# relative path from yet another folder, the launcher still finds the exe
# and the preparing script beside its real self.
mkdir -p "$work/links" "$work/elsewhere/deeper"
ln -s ../prefix/bin/vantrel "$work/links/vantrel"
(cd "$work/elsewhere/deeper" && exec env -u VANTREL_WINEPREFIX -u WINEPREFIX WINEDEBUG=-all ../../links/vantrel) \
  </dev/null >"$work/launcher.log" 2>&1 &
launcher=$!
# The launcher finishes preparing its prefix (and lets its Wine server go)
# before it starts the exe; the probe must not keep that server alive.
for _ in $(seq 1800); do
  [ -f "$launcher_prefix/.vantrel-user" ] && break
  kill -0 "$launcher" 2>/dev/null || fail "the launcher ended at once:"$'\n'"$(cat "$work/launcher.log")"
  sleep 0.1
done
[ -f "$launcher_prefix/.vantrel-user" ] || fail "the launcher did not prepare its prefix"
shown=$(WINEPREFIX=$launcher_prefix WINEDEBUG=-all wine "$probe" </dev/null 2>/dev/null | tr -d '\r' || true)
echo "$shown"
[ "$shown" = "caption:  Vantrel     ZORVA Series
entry: 9.0
inductance: 0.88 uH
capacitance: 353.7 pF" ] || fail "the launched window does not show its start-up values"
status=0
wait "$launcher" || status=$?
[ "$status" -eq 0 ] || fail "the launched program ended with status $status"

# The manifests end without a line break.
for manifest in "$work/host_manifest.txt" "$work/win32_manifest.txt"; do
  while IFS= read -r f || [ -n "$f" ]; do rm -f "$f"; done <"$manifest"
done
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "files left after removing the manifests' lists: $left"
echo "install_test: installed, launched, closed and removed"
