#!/usr/bin/env bash
# A click whose press and release reach the program together (a touchpad
# tap, an accessibility tool, a remote desktop): under a private X server the
# wizard is stopped, "Next >" gets a press and a release with no pause, and
# the wizard goes on; the tap must start the update as a slow click does,
# and the run completes.
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/lib/xvfb.bash"
source "$top/tools/install_fixture.bash"
source "$top/tools/click_through.bash"

make_fixture "$WORK" 4 >/dev/null || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
start_xvfb
dump=$WORK/presented.ppm
(cd "$work" && UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$dump" exec timeout 120 "$updater") \
  >"$WORK/updater.log" 2>&1 &
pid=$!
CHILD_PIDS=$pid

window=$(wizard_window) || fail "no wizard window"
page_geometry "$work"
wait_presented "$dump" 20 $((BUTTON_X + 4)) $((BUTTON_Y + 4)) "$FACE" "$BUTTON_X" "$BUTTON_Y" "$LIGHT" ||
  fail "the ready page was not shown"
xdotool mousemove --window "$window" $((BUTTON_X + 40)) $((BUTTON_Y + 10))
xdotool sync 2>/dev/null || true
sleep 0.2  # the move is seen on its own
# Stopped, the program reads the press and the release in one go.
kill -STOP "$pid"
xdotool mousedown 1 mouseup 1
sleep 0.2
kill -CONT "$pid"
for i in $(seq 1 200); do
  grep -q '^Version=Version 3.9.68' "$regfile" 2>/dev/null && break
  sleep 0.1
done
grep -q '^Version=Version 3.9.68' "$regfile" 2>/dev/null || fail "the tap on \"Next >\" did not start the update"
check_targets "$WORK" new || fail "not every file was replaced"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
CHILD_PIDS=""
echo "PASS"
