#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 and runs every
# portable test under Wine, in a Wine prefix of this build's own (never
# ~/.wine). Compares fonts and -pack output with the Linux build in
# build-asan/ when it is there (tools/test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-windows-test
jobs=$(nproc)

linux_build=()
[ -x build-asan/dist/updater ] && linux_build=(-DUPDATER_LINUX_BUILD="$root/build-asan")
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
    -DCMAKE_BUILD_TYPE=Debug -DUPDATER_BENCH=OFF -DUPDATER_WERROR=ON "${linux_build[@]}"
cmake --build "$build" -j"$jobs"

export WINEPREFIX="$root/$build/wine-prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="  # no prompts for the .NET and HTML add-ons
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY  # the portable tests need no window
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix (first time only)..."
    wineboot --init >/dev/null 2>&1 </dev/null
fi
# One server for the whole run: each test program then starts in well under
# a second. Its output must not hold this script's pipes open. It may still
# be running from an earlier run (then it says so and stays).
wineserver --persistent >/dev/null 2>&1 </dev/null || true
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT

ctest --test-dir "$build" --output-on-failure -j"$jobs"
