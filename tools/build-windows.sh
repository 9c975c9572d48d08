#!/usr/bin/env bash
# Builds the Windows distribution with mingw-w64: build-windows/dist/ holds
# updater.exe, the seven fonts and their licence; build-windows/updater-windows.zip
# holds that folder. With UPDATER_SIGN_PKCS12 (and UPDATER_SIGN_PASSWORD) set,
# updater.exe is signed with that certificate first (tools/sign-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DUPDATER_TESTS=OFF -DUPDATER_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
x86_64-w64-mingw32-strip "$build/dist/updater.exe"
bash tools/sign-windows.sh "$build/dist/updater.exe"
rm -f "$build/updater-windows.zip"
# Inside the zip the files sit in a folder "updater".
rm -rf "$build/zip" && mkdir -p "$build/zip"
cp -r "$build/dist" "$build/zip/updater"
(cd "$build/zip" && zip -qr -X ../updater-windows.zip updater)
rm -rf "$build/zip"
echo "$build/dist/ and $build/updater-windows.zip are ready"
