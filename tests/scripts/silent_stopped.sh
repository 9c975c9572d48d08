#!/usr/bin/env bash
# "updater -silent" on a terminal, stopped in the middle of the update: by
# Ctrl-C typed on its terminal, by SIGTERM and by a hang-up, each while the
# program is held at a chosen moment (once the first group of files is
# replaced; on NTFS while a dozen copies wait under hidden names). It stops
# between two files (a signal met by the run's last step, once every copy
# is made, ends in the completed update; that run is tried again): exit
# code 128 + the signal's number, the progress line
# ended, one line saying how many files were replaced, the log's last lines
# the interruption and the exit. Then a disk that fills up in the middle (a
# failure with files already replaced). After each: every target old or
# new, exactly as many new as reported, no hidden copy left, Version
# untouched. A last run completes the update. The third argument puts the
# game folder on a file system of a given kind (lib/file_systems.bash).
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
kind=${3:-native}
source "$top/tools/install_fixture.bash"
source "$(dirname "$0")/lib/file_systems.bash"

WORK=$(mktemp -d)
CHILD_PIDS=""
mounted=""
cleanup() {
  local pid
  for pid in $CHILD_PIDS; do kill -CONT "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; done
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  unmount_file_systems
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/run.log" ] && { echo "--- log" >&2; tail -n 8 "$WORK/run.log" >&2; }
  exit 1
}

# Files of 4 MiB: groups of 16 copies, so a run has several.
game_file_system "$kind" "$WORK/game" 1024
make_fixture "$WORK" 4096 >/dev/null || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
cp "$regfile" "$WORK/key.old"
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'
shopt -s nullglob dotglob

fresh() {
  restore_old "$WORK"
  cp "$WORK/key.old" "$regfile"
  rm -f "$WORK/run.log" "$WORK/typescript" "$WORK/pid"
  # Targets written after this are the run's.
  sleep 0.05
  touch "$WORK/stamp"
  sleep 0.05
}

# The program on a terminal of its own (script), in the background; what a
# user types reaches that terminal through fd 8. Sets pid (the program)
# and script_pid.
start_run() {
  rm -f "$WORK/keys"
  mkfifo "$WORK/keys"
  exec 8<>"$WORK/keys"
  local command
  # script makes its terminal raw when its own input is none; Ctrl-C
  # signals again as on any terminal.
  command="stty isig; echo \$\$ >'$WORK/pid'; exec $(printf '%q ' "$updater" -silent -log "$WORK/run.log")"
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY TERM=dumb \
     script -qefc "$command" "$WORK/typescript") <&8 >/dev/null 2>&1 &
  script_pid=$!
  CHILD_PIDS=$script_pid
  local i
  for i in $(seq 1 500); do
    [ -s "$WORK/pid" ] && break
    sleep 0.01
  done
  pid=$(cat "$WORK/pid" 2>/dev/null) || fail "the program did not start"
  CHILD_PIDS="$script_pid $pid"
}

# Whether the moment has come: on the machine's own file system the first
# group is replaced (the first target is a new file); where copies wait
# under names, a dozen of them wait. Builtins only: the check is fast.
copies() {
  local found=("$game"/.*.updating-* "$game"/data/.*.updating-* "$game"/editor/.*.updating-*)
  echo ${#found[@]}
}
moment_came() {
  if [ "$kind" = native ]; then
    [ "$game/st0102.exe" -nt "$WORK/stamp" ]
  else
    [ "$(copies)" -ge 12 ]
  fi
}

# script stops itself once it sees its program stopped, and when it is let
# go on it lets its program go on. Let go on before it stopped itself, it
# would stop later, for ever: so nothing goes on until it has.
script_stopped() {
  local i state
  for i in $(seq 1 3000); do
    state=$(cut -d' ' -f3 "/proc/$script_pid/stat" 2>/dev/null) || return 0
    [ "$state" = T ] && return 0
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.01
  done
  fail "script did not stop with its program"
}

# Holds the program at the moment. False when the run ended before it came
# (a loaded machine may look too late): the caller runs it again.
hold_at_moment() {
  local i
  for i in $(seq 1 200000); do
    moment_came && break
    kill -0 "$pid" 2>/dev/null || break
  done
  kill -STOP "$pid" 2>/dev/null && script_stopped
  # Too late as well once every file is replaced (only Version is left):
  # the log may not say so yet, the targets do.
  if ! moment_came || grep -q ' version-recorded ' "$WORK/run.log" ||
     [ "$(grep -c ' replaced ' "$WORK/run.log")" -ge 46 ] ||
     check_targets "$WORK" new >/dev/null; then
    kill -CONT "$pid" "$script_pid" 2>/dev/null
    wait_end
    return 1
  fi
  if [ "$kind" != native ]; then
    held_copies=$(copies)
    [ "$held_copies" -ge 12 ] || fail "only $held_copies copies wait"
  fi
}

# Starts a run and holds it at the moment, up to five times.
start_held_run() {
  local attempt
  for attempt in 1 2 3 4 5; do
    fresh
    start_run
    hold_at_moment && return 0
    echo "the run was over before the moment came (attempt $attempt), again"
  done
  fail "the run was always over before the moment came (files too small for this machine?)"
}

# Waits for the run's end; sets code (the program's, through script -e).
wait_end() {
  local i
  for i in $(seq 1 1200); do
    kill -0 "$script_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$script_pid" 2>/dev/null && fail "the run did not stop"
  wait "$script_pid"
  code=$?
  CHILD_PIDS=""
  exec 8>&-
}

# after_stop WHAT: every target old or new, none left half, no copy, the
# key untouched; sets replaced (the number of new targets).
after_stop() {
  check_targets "$WORK" >/dev/null || fail "$1: a target was damaged: $(check_targets "$WORK")"
  local left
  left=$(find "$game" -name '.*.updating-*')
  [ -z "$left" ] || fail "$1: copies left: $left"
  cmp -s "$regfile" "$WORK/key.old" || fail "$1: the key was changed: $(cat "$regfile")"
  replaced=$(( ${#INSTALL_FILES[@]} - $(check_targets "$WORK" new | grep -c '^not new') ))
}

# What the program says a stopped run left, for replaced files.
outcome_text() {
  if [ "$1" -eq 0 ]; then echo "no file changed"
  else echo "$1 of 46 files replaced, the other $((46 - $1)) unchanged"; fi
}

# The run held, then stopped by SIG$1; sets code. A signal that meets the
# run's last step (every copy made, the last group's moves and Version
# under way) is answered by the update's end: the stop came too late, and
# the run must have completed; then it is tried again.
stop_held_run() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    start_held_run
    case $1 in
      INT) printf '\003' >&8 ;;  # Ctrl-C on its terminal
      *) kill -"$1" "$pid" ;;
    esac
    # script stops itself while its program is stopped, and lets it go on
    # with itself (passing the Ctrl-C on to its terminal then).
    kill -CONT "$script_pid" "$pid"
    wait_end
    [ "$code" -eq 0 ] || return 0
    check_targets "$WORK" new >/dev/null && grep -q ' version-recorded ' "$WORK/run.log" &&
      ! grep -q ' interrupted by ' "$WORK/run.log" ||
      fail "SIG$1: exit code 0 without a completed update"
    echo "SIG$1 met the run's last step and it completed (attempt $attempt), again"
  done
  fail "SIG$1 always met the run's last step"
}

for signal in INT TERM HUP; do
  number=$(kill -l "$signal")
  stop_held_run "$signal"
  [ "$code" -eq $((128 + number)) ] || fail "SIG$signal: exit code $code, not $((128 + number))"
  after_stop "SIG$signal"
  [ "$replaced" -lt 46 ] || fail "SIG$signal: every file was replaced"
  said="updater: interrupted by SIG$signal; $(outcome_text "$replaced")"
  # What the program wrote: the terminal's own echo of Ctrl-C ("^C") may
  # land anywhere in it.
  sed 's/\^C//g' "$WORK/typescript" >"$WORK/written"
  # The progress line is ended before the report, which ends the output.
  tr '\r' '\n' <"$WORK/written" | grep -qxF "$said" ||
    fail "SIG$signal: no '$said' on the terminal: $(cat -A "$WORK/typescript")"
  [ "$(tail -c1 "$WORK/written" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "SIG$signal: the terminal's last line is left open: $(tail -c 200 "$WORK/typescript" | cat -A)"
  last_progress=$(tr '\r' '\n' <"$WORK/written" | grep -E '^updating: ' | tail -n1)
  shown=$(sed -E 's/.*, ([0-9]+) replaced *$/\1/' <<<"$last_progress")
  [ -n "$last_progress" ] && [ "$shown" -le "$replaced" ] ||
    fail "SIG$signal: progress '$last_progress' with $replaced files replaced"
  [ "$(grep -cE "^$TIME replaced " "$WORK/run.log")" -eq "$replaced" ] ||
    fail "SIG$signal: the log's 'replaced' lines are not the $replaced files"
  [ "$(tail -n2 "$WORK/run.log" | sed -E "s/^$TIME //")" = "interrupted by SIG$signal: $(outcome_text "$replaced")
exit $code" ] || fail "SIG$signal: the log ends: $(tail -n2 "$WORK/run.log")"
  echo "SIG$signal: exit code $code, $replaced files replaced${held_copies:+, $held_copies copies were waiting}"
done

# ---- a disk that fills up in the middle: the failure says how many files
# were replaced (only those count), the rest unchanged
if [ "$kind" = native ] && [ "$(id -u)" -eq 0 ]; then
  cp -a "$game/editor" "$WORK/editor.saved"
  # The editor folder's files are the last group's: when the first group
  # is replaced they are still to be copied. The bytes of its new files: once that much is in use on
  # its disk, every copy there is made and a full disk stops nothing.
  data_bytes=0
  for rel in "${INSTALL_FILES[@]}"; do
    [ "${rel#/editor/}" != "$rel" ] && data_bytes=$((data_bytes + $(stat -c %s "$work/${rel##*/}")))
  done
  # Held while the copies there still have a few MB to write, which meet
  # the full disk; on a busy machine the hold may come too late, and the
  # run is tried again.
  for attempt in $(seq 1 10); do
    fresh
    # The editor folder on a file system of its own, with room for the run.
    mount -t tmpfs -o size=400m tmpfs "$game/editor" || fail "cannot mount a file system here"
    mounted=$game/editor
    cp -a "$WORK/editor.saved/." "$game/editor/"
    start_run
    if hold_at_moment; then
      used=$(df --output=used -B1 "$game/editor" | tail -n1)
      [ "$used" -lt $((data_bytes - 2 * 1024 * 1024)) ] && break
      kill -CONT "$pid" "$script_pid"
      wait_end
    fi
    echo "disk filled: held too late (attempt $attempt), again"
    umount "$mounted" && mounted=""
    rm -rf "$game/editor"
    cp -a "$WORK/editor.saved" "$game/editor"
    [ "$attempt" -eq 10 ] && fail "disk filled: never held in time"
  done
  # Another program fills the disk while the run is held.
  dd if=/dev/zero of="$game/editor/.filler" bs=1M 2>/dev/null
  kill -CONT "$pid" "$script_pid"
  wait_end
  rm -f "$game/editor/.filler"
  [ "$code" -eq 4 ] || fail "disk filled: exit code $code, not 4: $(cat -A "$WORK/typescript")"
  after_stop "disk filled"
  [ "$replaced" -gt 0 ] && [ "$replaced" -lt 46 ] || fail "disk filled: $replaced files replaced"
  tr '\r' '\n' <"$WORK/typescript" |
    grep -qxE "updater: a target cannot be written: $game/editor/[^:]+: No space left on device; $(outcome_text "$replaced") \\(log: $WORK/run\\.log\\)" ||
    fail "disk filled: the report, with $replaced files new: $(tr "\r" "\n" <"$WORK/typescript" | grep -v "^updating")"
  [ "$(grep -cE "^$TIME replaced " "$WORK/run.log")" -eq "$replaced" ] ||
    fail "disk filled: the log's 'replaced' lines are not the $replaced files"
  echo "disk filled: exit code 4, $replaced files replaced"
  umount "$mounted" && mounted=""
  rm -rf "$game/editor"
  cp -a "$WORK/editor.saved" "$game/editor"
else
  echo "disk filled: skipped (needs root and the machine's own file system)"
fi

# ---- a new run completes the update
(cd "$work" && exec env -u DISPLAY timeout 300 "$updater" -silent) >"$WORK/out" 2>&1 ||
  fail "the new run failed: $(cat "$WORK/out")"
check_targets "$WORK" new >/dev/null || fail "the new run did not replace every file"
grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' "$regfile" ||
  fail "the new run did not record the new version"
echo PASS
