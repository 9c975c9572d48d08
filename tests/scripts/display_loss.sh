#!/usr/bin/env bash
# The X server goes away under the wizard, as at a log-out or a crash of the
# display server. On the ready page the program must be gone within a second,
# with a non-zero exit code and a line on standard error (before, it spun for
# ever in its clean-up). In the middle of an update of large files it ends
# between two files: every target is old or new, no temporary file is left,
# "Version" is not written, and a new run completes the update. The third
# argument puts the game folder on a file system of a given kind
# (lib/file_systems.bash).
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
tool="$build/tests/scripts/x11_window_tool"
source "$(dirname "$0")/lib/xvfb.bash"
source "$top/tools/install_fixture.bash"
source "$top/tools/click_through.bash"
source "$(dirname "$0")/lib/file_systems.bash"
[ -x "$tool" ] || fail "x11_window_tool not built in $build/tests/scripts"
trap 'unmount_file_systems; cleanup' EXIT

# Files of 4 MiB: the run lasts long enough to lose the display in its middle.
game_file_system "${3:-native}" "$WORK/game" 1024
make_fixture "$WORK" 4096 >/dev/null || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
# What the window shows on the ready page (the pages' golden image).
convert "$top/tests/golden/page_ready.png" "$WORK/ready.ppm" || fail "could not read the golden ready page"

# Starts the wizard on a new X server and waits until it shows the ready page.
# Sets pid.
start_wizard() {
  start_xvfb
  rm -f "$WORK/shown.ppm"
  (cd "$work" && UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$WORK/shown.ppm" exec "$updater") \
    >"$WORK/updater.log" 2>&1 &
  pid=$!
  CHILD_PIDS=$pid
  local i
  for i in $(seq 1 600); do
    "$tool" compare "$WORK/shown.ppm" "$WORK/ready.ppm" 2>/dev/null && return 0
    running || fail "the wizard ended before showing the ready page"
    sleep 0.1
  done
  fail "the wizard did not show the ready page"
}

# Whether the wizard still runs (a process that has ended but is not yet
# reaped does not count).
running() {
  local state
  state=$(ps -o stat= -p "$pid" 2>/dev/null)
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# Ends the X server and waits until it is gone; sets lost_at (ns).
lose_display() {
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  lost_at=$(date +%s%N)
}

# Waits up to <seconds> for the wizard to end; sets ended_ms (since the
# display was lost) and rc. Fails when it is still running then.
wait_for_end() {
  local i
  for i in $(seq 1 $(($1 * 50))); do
    running || break
    sleep 0.02
  done
  ended_ms=$(( ($(date +%s%N) - lost_at) / 1000000 ))
  running && fail "the wizard still runs ${ended_ms} ms after the display was lost"
  wait "$pid"
  rc=$?
  CHILD_PIDS=""
  [ "$rc" -ne 0 ] || fail "the wizard ended with exit code 0 after losing the display"
  grep -q '^updater: the connection to display :[0-9]* was lost' "$WORK/updater.log" ||
    fail "no word on standard error about the lost display"
}

# ---------------------------------------------------------------- the ready page

start_wizard
lose_display
wait_for_end 10
[ "$ended_ms" -le 1000 ] || fail "the wizard took ${ended_ms} ms to end after losing the display"
echo "ready page: ended ${ended_ms} ms after the display was lost, exit code $rc"

# ---------------------------------------------------------------- during the update

start_wizard
window=$(timeout 20 xdotool search --name '^Stadiora 01/02 Update$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no wizard window"
first="$game${INSTALL_FILES[0]}"
old_inode=$(stat -c %i "$first")
page_geometry "$work"
click_button "$window" "$WORK/shown.ppm" "$BUTTON_X" "$BUTTON_Y" || fail "\"Next >\" was not pressed"
# Once the first file is replaced the run is under way. Where copies wait
# under names (NTFS), it is lost with a dozen of them waiting, more than a
# few: every one must be removed. The wizard is held while the display goes,
# so that the loss lands in the middle of the run however fast the machine
# copies; it meets the loss where it was held, perhaps in the middle of a file.
under_way() {
  if [ "${1:-native}" = native ]; then
    [ "$(stat -c %i "$first" 2>/dev/null)" != "$old_inode" ]
  else
    [ "$(find "$game" -name '.*.updating-*' | wc -l)" -ge 12 ]
  fi
}
for i in $(seq 1 6000); do
  under_way "${3:-native}" && break
  running || fail "the wizard ended before the update started"
  sleep 0.01
done
under_way "${3:-native}" || fail "the update did not start"
kill -STOP "$pid"
lose_display
kill -CONT "$pid"
# The file being copied is finished first; how long that takes is not the point.
wait_for_end 120
echo "update: ended ${ended_ms} ms after the display was lost, exit code $rc"

check_targets "$WORK" || fail "a target was damaged"
leftovers=$(find "$game" -name '.*.updating-*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
last=${INSTALL_FILES[${#INSTALL_FILES[@]} - 1]}
[ "$(sha1sum < "$game$last" | cut -c1-40)" = "$(grep "  ${last#/}\$" "$WORK/sums.old" | cut -c1-40)" ] ||
  fail "the update had ended before the display was lost (files too small for this machine?)"
grep -qx 'Version=Version 3.69' "$regfile" || fail "Version was written by an unfinished run"
replaced=$(check_targets "$WORK" new | grep -c '^not new' || true)
echo "update: $((${#INSTALL_FILES[@]} - replaced)) of ${#INSTALL_FILES[@]} files replaced, the others old"

# A new run (no display needed) completes the update.
(cd "$work" && UPDATER_BACKEND=headless UPDATER_HEADLESS_SCRIPT='frames 4; key 13; frames 60; key 27' \
  "$updater") >"$WORK/rerun.log" 2>&1 || fail "the new run failed"
check_targets "$WORK" new || fail "the new run did not replace every file"
grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' "$regfile" ||
  fail "the new run did not record the new version"
echo PASS
