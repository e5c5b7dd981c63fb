#!/usr/bin/env bash
# Installs what building and testing Vantrel needs on Debian, once.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  cmake make
  g++ clang libclang-rt-14-dev llvm
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  googletest libgtest-dev libbenchmark-dev
  wine wine32:i386 fonts-wine
  xvfb xdotool
  python3 desktop-file-utils file unzip
  lld-14 wasi-libc libclang-rt-14-dev-wasm32
  chromium chromium-driver python3-selenium
  libfast-float-dev libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
  python3-scikit-rf python3-numpy libxml2-utils libfmt-dev
  binaryen minify
  ngspice poppler-utils
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node and npm may come from elsewhere than Debian; any will do.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
