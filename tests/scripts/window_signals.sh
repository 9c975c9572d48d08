#!/usr/bin/env bash
# The wizard's window (SDL on an X server) asked to stop by a signal, as at a
# log-out (a hang-up) or a system shut-down (SIGTERM). On the ready page a
# hang-up wakes the waiting program and ends it at once. In the middle of an
# update of large files SIGTERM stops the run between two files: the copies
# not yet moved over their targets are dropped (on NTFS a dozen hidden ones
# wait), every target is old or new, "Version" is not written, and the log
# ends with the interruption and the exit. The exit code stays the wizard's
# (0). A new run completes the update. The third argument puts the game
# folder on a file system of a given kind (lib/file_systems.bash).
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
kind=${3:-native}

# Files of 4 MiB: the run lasts long enough to be stopped in its middle.
game_file_system "$kind" "$WORK/game" 1024
make_fixture "$WORK" 4096 >/dev/null || fail "could not prepare the installation"
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'

# Waits up to <seconds> for the wizard to end after the signal; sets ended_ms
# (since sent_at) and rc; the X server goes too.
wait_for_signalled_end() {
  wait_for_end "$1" "$sent_at" "the signal"
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# signal_idle WHAT SIGNAL: the wizard, idle on its ready page (waiting for
# the next event, which never comes), gets SIGNAL and ends with exit code 0,
# its log ending with the interruption.
signal_idle() {
  sleep 0.5
  sent_at=$(date +%s%N)
  kill -"$2" "$pid"
  wait_for_signalled_end 10
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc after SIG$2, not 0"
  log_ends "$1" "SIG$2"
  echo "$1: ended ${ended_ms} ms after SIG$2"
}

# log_ends WHAT SIGNAL: the log's last lines are the interruption and the exit.
log_ends() {
  [ "$(tail -n2 "$WORK/run.txt" | sed -E "s/^$TIME //")" = "interrupted by $2
exit 0" ] || fail "$1: the log ends: $(tail -n3 "$WORK/run.txt")"
}

# ---------------------------------------------------------------- the ready page

# The display-less backend too: idle on its ready page (it waits for ever,
# nothing can come), SIGTERM ends it.
rm -f "$WORK/run.txt"
(cd "$work" && UPDATER_BACKEND=headless exec "$updater" -log "$WORK/run.txt") >"$WORK/headless.log" 2>&1 &
pid=$!
CHILD_PIDS=$pid
wait_for_line "$WORK/run.txt" ' page ready$' 60 || fail "headless: no ready page"
signal_idle "headless ready page" TERM

rm -f "$WORK/run.txt"
start_wizard -log "$WORK/run.txt"
signal_idle "ready page" HUP  # a hang-up

# ---------------------------------------------------------------- during the update

for attempt in 1 2 3 4 5; do
  rm -f "$WORK/run.txt"
  stop_under_way "$kind" -log "$WORK/run.txt"
  waiting=$(find "$game" -name '.*.updating-*' | wc -l)
  sent_at=$(date +%s%N)
  kill -TERM "$pid"
  kill -CONT "$pid"
  wait_for_signalled_end 120
  update_completed "$WORK" || break
  [ "$attempt" -lt 5 ] || fail "update: SIGTERM always came after the update's end"
  echo "update: SIGTERM came after the update's end (attempt $attempt), again"
  restore_old "$WORK"
  write_old_key
done
echo "update: ended ${ended_ms} ms after SIGTERM, exit code $rc, $waiting hidden copies were waiting"
[ "$rc" -eq 0 ] || fail "update: exit code $rc after SIGTERM, not 0"
check_unfinished "$WORK" "the signal" || fail "SIGTERM left the update wrong"
log_ends "update" SIGTERM
# Where the copies are seen waiting, the log tells them dropped. The frame
# the program was in when it was stopped still copies its file before the
# stop is seen, so one more copy than was counted may be dropped.
if [ "$waiting" -gt 0 ]; then
  dropped=$(sed -nE "s/^$TIME dropped ([0-9]+) copies not yet moved over their targets$/\1/p" "$WORK/run.txt")
  [ "$dropped" = "$waiting" ] || [ "$dropped" = "$((waiting + 1))" ] ||
    fail "update: $waiting copies were waiting, the log tells ${dropped:-none} dropped"
  [ "$(find "$game" -name '.*.updating-*' | wc -l)" -eq 0 ] || fail "update: hidden copies are left"
fi
replaced=$(( ${#INSTALL_FILES[@]} - $(check_targets "$WORK" new | grep -c '^not new') ))
[ "$(grep -cE "^$TIME replaced " "$WORK/run.txt")" -eq "$replaced" ] ||
  fail "update: the log's 'replaced' lines are not the $replaced files"
echo "update: $replaced of ${#INSTALL_FILES[@]} files replaced, the others old"

finish_with_new_run "$WORK" || fail "a new run did not complete the update"
echo PASS
