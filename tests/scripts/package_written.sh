#!/usr/bin/env bash
# "updater -silent" whose package another program writes in place (a
# download tool still at it, rsync --inplace) after the run's log said how it
# checked it: the program is stopped (SIGSTOP) as soon as the log's package
# line is written, the package is written while it stands still, and it
# goes on (SIGCONT). Whatever the moment, the run ends one of two ways: exit 3 with
# every target old or new (none holding written bytes), the copies not yet
# moved dropped, standard error and the log saying the package changed and
# nothing replaced after that; or, when every file was already moved before
# the write, exit 0 with every target exactly the checked bytes. Tried with
# the checksum file (the log says "verified") and without it (it says "not
# verified"), each with two writes (4 KiB into the last image, 20 MiB of
# zeros over the middle) at two moments: right after the check, and once
# the first group of files is in place. The third argument puts the working folder (the
# package) on a file system of a given kind (lib/file_systems.bash).
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
kind=${3:-native}
source "$top/tools/install_fixture.bash"
source "$(dirname "$0")/lib/file_systems.bash"

WORK=$(mktemp -d)
CHILD_PID=""
cleanup() {
  if [ -n "$CHILD_PID" ]; then kill -CONT "$CHILD_PID" 2>/dev/null; kill -KILL "$CHILD_PID" 2>/dev/null; fi
  unmount_file_systems
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/run.log" ] && { echo "--- log" >&2; tail -n 12 "$WORK/run.log" >&2; }
  [ -f "$WORK/err" ] && { echo "--- standard error" >&2; cat "$WORK/err" >&2; }
  exit 1
}

# Files of 4 MiB: a package of about 190 MB, moved in three groups of copies.
game_file_system "$kind" "$WORK/work" 1024
make_fixture "$WORK" 4096 >/dev/null || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
cp "$regfile" "$WORK/key.old"
cp "$work/update.dat" "$WORK/update.dat.orig"
cp "$work/update.dat.sha256" "$WORK/update.dat.sha256.orig"
size=$(stat -c %s "$work/update.dat")
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'

fresh() {
  restore_old "$WORK"
  cp "$WORK/key.old" "$regfile"
  # Written over in place, as the package was before (a new file would not
  # be the one a run holds).
  cp "$WORK/update.dat.orig" "$work/update.dat"
  rm -f "$WORK/run.log" "$WORK/out" "$WORK/err" "$work/update.dat.sha256"
  [ "$1" = with_checksum ] && cp "$WORK/update.dat.sha256.orig" "$work/update.dat.sha256"
  # The run waits for a package written a moment ago to settle; without
  # this the first runs would all wait.
  sleep 0.1
}

write_package() {
  case $1 in
    last_image_4k) dd if=/dev/urandom of="$work/update.dat" bs=4096 count=1 \
                      seek=$((size / 4096 - 2)) conv=notrunc status=none ;;
    zeros_20m) dd if=/dev/zero of="$work/update.dat" bs=1M count=20 seek=30 conv=notrunc \
                  status=none ;;
  esac || fail "$1: the package could not be written"
}

stopped_during=0
finished_before=0
# trial CHECKSUM WRITE MOMENT: the write lands once the log has said how the
# package was checked (MOMENT "checked") or once it says the first group of
# files is in place ("first_group").
trial() {
  local checksum=$1 write=$2 moment=$3 expected i code said
  case $checksum in
    with_checksum) expected="verified against update.dat.sha256" ;;
    *) expected="not verified (no update.dat.sha256)" ;;
  esac
  fresh "$checksum"
  # The log is a FIFO read here line by line, so the program is held the
  # moment the package line is written (polling a file would often be too
  # late); this end is open before the program starts, so it has a reader.
  rm -f "$WORK/log.fifo"
  mkfifo "$WORK/log.fifo"
  exec 9<>"$WORK/log.fifo"
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$updater" -silent -log "$WORK/log.fifo") \
    >"$WORK/out" 2>"$WORK/err" &
  CHILD_PID=$!
  local held="" checked="" line
  for i in $(seq 1 600); do
    if IFS= read -r -t 1 line <&9; then
      printf '%s\n' "$line" >>"$WORK/run.log"
      if [[ $line == *" package update.dat "*": complete, "* ]]; then
        [ "${line##*: complete, }" = "$expected" ] || fail "$checksum: the package line: $line"
        checked=1
      fi
      if [ -z "$held" ] && [ -n "$checked" ] &&
         { [ "$moment" = checked ] || [[ $line =~ ^$TIME\ durable\  ]]; }; then
        kill -STOP "$CHILD_PID"
        held=1
        write_package "$write"
        kill -CONT "$CHILD_PID"
      fi
      [[ $line =~ ^$TIME\ exit\  ]] && break
    elif ! [ -e "/proc/$CHILD_PID" ] || grep -q '^State:.*zombie' "/proc/$CHILD_PID/status"; then
      break
    fi
  done
  exec 9>&-
  [ -n "$held" ] || fail "$checksum $write $moment: the moment never came: $(cat "$WORK/run.log")"
  wait "$CHILD_PID"
  code=$?
  CHILD_PID=""
  local left replaced logged
  left=$(find "$game" -name '.*.updating-*')
  [ -z "$left" ] || fail "$checksum $write $moment: copies left: $left"
  case $code in
    0)
      # Over before the write: every file the checked bytes.
      check_targets "$WORK" new >/dev/null ||
        fail "$checksum $write $moment: exit 0 but: $(check_targets "$WORK" new)"
      grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' "$regfile" ||
        fail "$checksum $write $moment: exit 0 without the new Version"
      finished_before=$((finished_before + 1))
      echo "$checksum $write $moment: the run was over before the write: exit 0, every file new"
      ;;
    3)
      check_targets "$WORK" >/dev/null ||
        fail "$checksum $write $moment: a target holds written bytes: $(check_targets "$WORK")"
      cmp -s "$regfile" "$WORK/key.old" || fail "$checksum $write $moment: the key was changed"
      replaced=$(( ${#INSTALL_FILES[@]} - $(check_targets "$WORK" new | grep -c '^not new') ))
      [ "$replaced" -lt 46 ] || fail "$checksum $write $moment: exit 3 with every file new"
      logged=$(grep -cE "^$TIME replaced " "$WORK/run.log")
      [ "$logged" -eq "$replaced" ] ||
        fail "$checksum $write $moment: $logged 'replaced' lines for $replaced new files"
      # After the failure only the drop, the stop and the exit.
      sed -E "s/^$TIME //" "$WORK/run.log" | sed -n '/^failed /,$p' >"$WORK/after"
      [ "$(head -n1 "$WORK/after")" = "failed read the package: update.dat: it changed while it was being installed: download the update again and close the program that is writing it" ] ||
        fail "$checksum $write $moment: the failure logged: $(head -n1 "$WORK/after")"
      grep -qE '^(replaced|durable|version-recorded) |verified' "$WORK/after" &&
        fail "$checksum $write $moment: logged after the failure: $(cat "$WORK/after")"
      [ "$(tail -n1 "$WORK/after")" = "exit 3" ] || fail "$checksum $write $moment: the log ends: $(tail -n1 "$WORK/after")"
      if [ "$replaced" -eq 0 ]; then said="no file changed"
      else said="$replaced of 46 files replaced, the other $((46 - replaced)) unchanged"; fi
      said="updater: the update package changed: update.dat: it changed while it was being installed: download the update again and close the program that is writing it; $said (log: $WORK/log.fifo)"
      [ "$(cat "$WORK/err")" = "$said" ] || fail "$checksum $write $moment: standard error: $(cat "$WORK/err")"
      [ ! -s "$WORK/out" ] || fail "$checksum $write $moment: standard output: $(cat "$WORK/out")"
      stopped_during=$((stopped_during + 1))
      echo "$checksum $write $moment: exit 3, $replaced files new (the checked bytes), the others old"
      ;;
    *) fail "$checksum $write $moment: exit code $code" ;;
  esac
}

trial with_checksum last_image_4k checked
trial with_checksum zeros_20m first_group
trial without_checksum zeros_20m checked
trial without_checksum last_image_4k first_group
echo "$stopped_during runs stopped by the change, $finished_before over before it"

# The package as packed again: a run completes the update.
cp "$WORK/update.dat.orig" "$work/update.dat"
cp "$WORK/update.dat.sha256.orig" "$work/update.dat.sha256"
restore_old "$WORK"
cp "$WORK/key.old" "$regfile"
(cd "$work" && exec env -u DISPLAY timeout 300 "$updater" -silent) >"$WORK/out" 2>&1 ||
  fail "the run on the package as packed failed: $(cat "$WORK/out")"
check_targets "$WORK" new >/dev/null || fail "the run on the package as packed did not replace every file"
echo PASS
