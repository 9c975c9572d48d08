#!/usr/bin/env bash
# A whole update by the Windows build in a real Wine window on a private X
# server: the game key written with reg.exe, updater.exe started in a folder
# with the fonts and an update.dat packed by `updater.exe -pack`, "Next >" and
# "Finish" clicked; then all 46 files, the Version value and the readme handed
# to the shell's "open" are checked. Screenshots of the ready and completed
# pages (and of the box that reports the packing) are kept in
# <build>/test-artefacts/wine_end_to_end/.
# Usage: end_to_end.sh <Windows build folder>
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib/wine.bash"
source "$top/tools/install_fixture.bash"
source "$top/tools/click_through.bash"
shots=$build/test-artefacts/wine_end_to_end
rm -rf "$shots"
mkdir -p "$shots"

start_wine
# The files and the old installation; the package is made below.
updater=/bin/true
make_fixture "$WORK" 1200 >"$WORK/fixture.log" 2>&1 || fail "could not prepare the installation"
cp "$build/dist/updater.exe" "$work/"

# Packing reports in a message box, which waits for its OK.
(cd "$work" && exec timeout 120 wine ./updater.exe -pack) >"$WORK/pack.log" 2>&1 &
CHILD_PIDS=$!
box=$(timeout 60 xdotool search --sync --name '^Setup$' 2>/dev/null | head -n1)
[ -n "$box" ] || fail "no message box after -pack"
sleep 0.5
screenshot "$box" "$shots/0-packed.png"
eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
click_at "$box" $((WIDTH / 2)) $((HEIGHT - 25))  # OK, the box's one button
wait "$CHILD_PIDS"
rc=$?
CHILD_PIDS=""
[ "$rc" -eq 0 ] || fail "updater.exe -pack ended with exit code $rc"
[ -s "$work/update.dat" ] || fail "updater.exe -pack made no update.dat"
write_game_key "$game" || fail "could not write the game key"

start_updater "$work" "$WORK/updater.log"
sleep 1
screenshot "$WINDOW" "$shots/1-ready.png"
click_panel_button "$WINDOW" "$work"
wait_for_new_version 120 || fail "the update did not complete (Version: '$(game_version)')"
sleep 1
screenshot "$WINDOW" "$shots/2-completed.png"
click_panel_button "$WINDOW" "$work"
wait "$UPDATER_PID"
rc=$?
CHILD_PIDS=""
[ "$rc" -eq 0 ] || fail "the wizard ended with exit code $rc"

check_update_done
for page in 0-packed 1-ready 2-completed; do
  [ -s "$shots/$page.png" ] || fail "no screenshot $page"
done
echo "PASS (screenshots in $shots)"
