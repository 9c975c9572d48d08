#!/usr/bin/env bash
# The X server goes away under the wizard, as at a log-out or a crash of the
# display server. On the ready page the program must be gone (not spin on),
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

# Ends the X server and waits until it is gone; sets lost_at (ns).
lose_display() {
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  lost_at=$(date +%s%N)
}

# Waits up to <seconds> for the wizard to end after losing the display; sets
# ended_ms (since then) and rc. Fails when it is still running then.
wait_for_lost_end() {
  wait_for_end "$1" "$lost_at" "the display was lost"
  [ "$rc" -ne 0 ] || fail "the wizard ended with exit code 0 after losing the display"
  grep -q '^updater: the connection to display :[0-9]* was lost' "$WORK/updater.log" ||
    fail "no word on standard error about the lost display"
}

# ---------------------------------------------------------------- the ready page

start_wizard
lose_display
# Ended at all, not spinning on: how soon is no test's business on a
# loaded machine (the wait above has its bound).
wait_for_lost_end 10
echo "ready page: ended ${ended_ms} ms after the display was lost, exit code $rc"

# ---------------------------------------------------------------- during the update

# Where copies wait under names (NTFS), the display is lost with a dozen of
# them waiting, more than a few: every one must be removed. The wizard is
# held while the display goes, so that the loss lands in the middle of the
# run; it meets the loss where it was held, perhaps in the middle of a file.
for attempt in 1 2 3 4 5; do
  stop_under_way "${3:-native}"
  lose_display
  kill -CONT "$pid"
  # The file being copied is finished first; how long that takes is not the point.
  wait_for_lost_end 120
  update_completed "$WORK" || break
  [ "$attempt" -lt 5 ] || fail "update: the display was always lost after the update's end"
  echo "update: the display was lost after the update's end (attempt $attempt), again"
  restore_old "$WORK"
  write_old_key
done
echo "update: ended ${ended_ms} ms after the display was lost, exit code $rc"

check_unfinished "$WORK" "the display was lost" || fail "the lost display left the update wrong"
replaced=$(check_targets "$WORK" new | grep -c '^not new' || true)
echo "update: $((${#INSTALL_FILES[@]} - replaced)) of ${#INSTALL_FILES[@]} files replaced, the others old"

finish_with_new_run "$WORK" || fail "a new run did not complete the update"
echo PASS
