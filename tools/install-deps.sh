#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need
# (only those missing, so a prepared machine starts at once).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libfreetype-dev fonts-liberation
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick libx11-dev openbox procps
  # SHA-256 of the update package from the system's libcrypto.
  libssl-dev
  # clang with its sanitizer and libFuzzer runtimes (only recommended by clang).
  libstb-dev clang libclang-rt-dev
  # The Windows build (mingw-w64 cross compilers) and its tests under Wine.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 zip
  # Signing the Windows program, and the throw-away certificate its test makes.
  osslsigncode openssl
  # Locales the Windows tests make with localedef to give Wine its code pages.
  locales
  # File systems of their own for the power-cut and NTFS runs (loop images, ntfs-3g).
  e2fsprogs mount ntfs-3g
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
