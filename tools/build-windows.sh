#!/usr/bin/env bash
# Builds the Windows distribution with mingw-w64: build-windows/dist/ holds
# updater.exe, the seven fonts and their licence, the readme (README.txt) and
# the runtime libraries' licences; build-windows/updater-windows.zip holds
# that folder. With UPDATER_SIGN_PKCS12 (and UPDATER_SIGN_PASSWORD) set,
# updater.exe is signed with that certificate first (tools/sign-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DUPDATER_TESTS=OFF -DUPDATER_BENCH=OFF
# Only the folder that is shipped: the program, its fonts, readme and licences.
cmake --build "$build" --target dist -j"$(nproc)"
x86_64-w64-mingw32-strip "$build/dist/updater.exe"
bash tools/sign-windows.sh "$build/dist/updater.exe"
# Inside the zip the files sit in a folder "updater" (the program, newer
# now than what it is made from, is not built again).
bash tools/zip-dist.sh "$build" "$build/updater-windows.zip"
echo "$build/dist/ and $build/updater-windows.zip are ready"
