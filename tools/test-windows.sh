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
# One server for the whole run: each test program then starts in well under
# a second. It may still be running from an earlier run (then it says so
# and stays).
wineserver --persistent >/dev/null 2>&1 </dev/null || true
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
# The prefix's background processes (services, device drivers) start with
# the first program and live as long as the server: started here, they hold
# no pipe of ctest's open (it would wait for them until its time-out).
[ -f "$WINEPREFIX/system.reg" ] || echo "Creating the Wine prefix (first time only)..."
wineboot >/dev/null 2>&1 </dev/null

# ctest reads each test program's list of tests from the program itself,
# under Wine, when it first runs; a program Wine fails to start or end
# cleanly there would end the whole run, so the lists are read first, with
# up to two more tries.
for try in 1 2 3; do
  ctest --test-dir "$build" -N >/dev/null 2>&1 && break
  echo "Reading the test lists failed (try $try)"
done

# Now and then Wine fails to start a test program at all (it ends within
# milliseconds with no output, under load); such a test gets one more try.
# A test that fails on its own twice still fails the run.
ctest --test-dir "$build" --output-on-failure -j"$jobs" --repeat until-pass:2
