#!/usr/bin/env bash
# The demo: builds the program, prepares a game installation with old files,
# a registry key pointing at it and an update package of new files, and
# starts the wizard there. With a display you click through it yourself;
# without one it runs under Xvfb, is clicked through, and leaves a screenshot
# of each page it passed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target updater fonts

updater=$top/build/dist/updater
build=$top/build
. tools/install_fixture.bash
demo=$top/build/demo
rm -rf "$demo"
mkdir -p "$demo"
make_fixture "$demo" 1500 >/dev/null
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
echo "demo installation: $game"
echo "update package:    $work/update.dat"
echo "registry:          $registry (UPDATER_REGISTRY)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cd "$work"
  UPDATER_BACKEND=sdl "$updater"
  echo "registry now holds: $(grep '^Version=' "$regfile")"
  exit 0
fi

echo "no display: running the demo under Xvfb and clicking through it"
. tests/scripts/lib/xvfb.bash
start_xvfb
# There is no desktop to show the readme: record what would be opened.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$demo/opened.txt" > "$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
# The program writes each presented image to a file: the click-through
# waits on what is shown rather than for fixed times.
(cd "$work" && PATH="$WORK/bin:$PATH" UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$WORK/presented.ppm" \
  exec "$updater") &
pid=$!
CHILD_PIDS=$pid
window=$(timeout 20 xdotool search --sync --name '^Stadiora 01/02 Update$' | head -n 1)
. tools/click_through.bash
click_through_update "$window" "$work" "$regfile" "$demo/screenshots" "$WORK/presented.ppm"
wait "$pid"
echo "the wizard ended with exit code $?"
echo "registry now holds: $(grep '^Version=' "$regfile")"
echo "readme opened: $(cat "$demo/opened.txt" 2>/dev/null || echo nothing)"
echo "screenshots of each page: $demo/screenshots/"
ls "$demo/screenshots"
