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
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
convert "$top/tests/golden/page_ready.png" "$WORK/ready.ppm" || fail "could not read the golden ready page"
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'

# Starts the wizard (with its log) on a new X server and waits until it shows
# the ready page, idle. Sets pid.
start_wizard() {
  start_xvfb
  rm -f "$WORK/shown.ppm" "$WORK/run.txt"
  (cd "$work" && UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$WORK/shown.ppm" \
     exec "$updater" -log "$WORK/run.txt") >"$WORK/updater.log" 2>&1 &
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

running() {
  local state
  state=$(ps -o stat= -p "$pid" 2>/dev/null)
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# Waits up to <seconds> for the wizard to end; sets ended_ms (since sent_at) and rc.
wait_for_end() {
  local i
  for i in $(seq 1 $(($1 * 50))); do
    running || break
    sleep 0.02
  done
  ended_ms=$(( ($(date +%s%N) - sent_at) / 1000000 ))
  running && fail "the wizard still runs ${ended_ms} ms after the signal"
  wait "$pid"
  rc=$?
  CHILD_PIDS=""
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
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
sleep 0.5
sent_at=$(date +%s%N)
kill -TERM "$pid"
wait_for_end 10
[ "$rc" -eq 0 ] || fail "headless ready page: exit code $rc after SIGTERM, not 0"
log_ends "headless ready page" SIGTERM
echo "headless ready page: ended ${ended_ms} ms after SIGTERM"

start_wizard
sleep 0.5  # idle: waiting on the display for the next event, which never comes
sent_at=$(date +%s%N)
kill -HUP "$pid"
wait_for_end 10
[ "$rc" -eq 0 ] || fail "ready page: exit code $rc after a hang-up, not 0"
log_ends "ready page" SIGHUP
echo "ready page: ended ${ended_ms} ms after a hang-up, exit code $rc"

# ---------------------------------------------------------------- during the update

start_wizard
window=$(timeout 20 xdotool search --name '^Stadiora 01/02 Update$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no wizard window"
first="$game${INSTALL_FILES[0]}"
old_inode=$(stat -c %i "$first")
page_geometry "$work"
click_button "$window" "$WORK/shown.ppm" "$BUTTON_X" "$BUTTON_Y" || fail "\"Next >\" was not pressed"
# Held at a chosen moment: once the first group is replaced, or (where
# copies wait under names) with a dozen copies waiting.
under_way() {
  if [ "$kind" = native ]; then
    [ "$(stat -c %i "$first" 2>/dev/null)" != "$old_inode" ]
  else
    [ "$(find "$game" -name '.*.updating-*' | wc -l)" -ge 12 ]
  fi
}
for i in $(seq 1 6000); do
  under_way && break
  running || fail "the wizard ended before the update started"
  sleep 0.01
done
under_way || fail "the update did not start"
kill -STOP "$pid"
waiting=$(find "$game" -name '.*.updating-*' | wc -l)
sent_at=$(date +%s%N)
kill -TERM "$pid"
kill -CONT "$pid"
wait_for_end 120
echo "update: ended ${ended_ms} ms after SIGTERM, exit code $rc, $waiting hidden copies were waiting"
[ "$rc" -eq 0 ] || fail "update: exit code $rc after SIGTERM, not 0"
check_targets "$WORK" || fail "a target was damaged"
leftovers=$(find "$game" -name '.*.updating-*')
[ -z "$leftovers" ] || fail "copies left: $leftovers"
grep -qx 'Version=Version 3.69' "$regfile" || fail "Version was written by an unfinished run"
last=${INSTALL_FILES[${#INSTALL_FILES[@]} - 1]}
[ "$(sha1sum < "$game$last" | cut -c1-40)" = "$(grep "  ${last#/}\$" "$WORK/sums.old" | cut -c1-40)" ] ||
  fail "the update had ended before the signal (files too small for this machine?)"
log_ends "update" SIGTERM
# Where the copies are seen waiting, the log tells them dropped.
if [ "$waiting" -gt 0 ]; then
  grep -qE "^$TIME dropped $waiting copies not yet moved over their targets$" "$WORK/run.txt" ||
    fail "update: the log tells no $waiting dropped copies"
fi
replaced=$(( ${#INSTALL_FILES[@]} - $(check_targets "$WORK" new | grep -c '^not new') ))
[ "$(grep -cE "^$TIME replaced " "$WORK/run.txt")" -eq "$replaced" ] ||
  fail "update: the log's 'replaced' lines are not the $replaced files"
echo "update: $replaced of ${#INSTALL_FILES[@]} files replaced, the others old"

# A new run (no display needed) completes the update.
(cd "$work" && UPDATER_BACKEND=headless UPDATER_HEADLESS_SCRIPT='frames 4; key 13; frames 60; key 27' \
  "$updater") >"$WORK/rerun.log" 2>&1 || fail "the new run failed"
check_targets "$WORK" new || fail "the new run did not replace every file"
grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' "$regfile" ||
  fail "the new run did not record the new version"
echo PASS
