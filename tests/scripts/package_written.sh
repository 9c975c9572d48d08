#!/usr/bin/env bash
# "updater -silent" whose package another program writes in place (a
# download tool still at it, rsync --inplace) after the run's log said how it
# checked it: the program is stopped (SIGSTOP) once the log's package line
# is there, the package is written while it stands still, and it goes on
# (SIGCONT). Whatever the moment, the run ends one of two ways: exit 3 with
# every target old or new (none holding written bytes), the copies not yet
# moved dropped, standard error and the log saying the package changed and
# nothing replaced after that; or, when every file was already moved before
# the write, exit 0 with every target exactly the checked bytes. Tried with
# the checksum file (the log says "verified") and without it (it says "not
# verified"): two writes each, 4 KiB into the last image and 20 MiB of
# zeros over the middle. The third argument puts the working folder (the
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

# Files of 2 MiB: a package of about 94 MB, moved in two groups of copies.
game_file_system "$kind" "$WORK/work" 512
make_fixture "$WORK" 2048 >/dev/null || fail "could not prepare the installation"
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
trial() {
  local checksum=$1 write=$2 expected i code said
  case $checksum in
    with_checksum) expected="verified against update.dat.sha256" ;;
    *) expected="not verified (no update.dat.sha256)" ;;
  esac
  fresh "$checksum"
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$updater" -silent -log "$WORK/run.log") \
    >"$WORK/out" 2>"$WORK/err" &
  CHILD_PID=$!
  # Held as soon as the package line is in the log (or the run is over).
  for i in $(seq 1 200000); do
    grep -q " package update.dat .*: complete, " "$WORK/run.log" 2>/dev/null && break
    kill -0 "$CHILD_PID" 2>/dev/null || break
  done
  kill -STOP "$CHILD_PID" 2>/dev/null
  grep -qE "^$TIME package update.dat [0-9]+ bytes, 46 images of [0-9]+ bytes: complete, $expected\$" \
    "$WORK/run.log" || fail "$checksum: the package line: $(grep ' package ' "$WORK/run.log")"
  write_package "$write"
  kill -CONT "$CHILD_PID" 2>/dev/null
  wait "$CHILD_PID"
  code=$?
  CHILD_PID=""
  local left replaced logged
  left=$(find "$game" -name '.*.updating-*')
  [ -z "$left" ] || fail "$checksum $write: copies left: $left"
  case $code in
    0)
      # Over before the write: every file the checked bytes.
      check_targets "$WORK" new >/dev/null ||
        fail "$checksum $write: exit 0 but: $(check_targets "$WORK" new)"
      grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' "$regfile" ||
        fail "$checksum $write: exit 0 without the new Version"
      finished_before=$((finished_before + 1))
      echo "$checksum $write: the run was over before the write: exit 0, every file new"
      ;;
    3)
      check_targets "$WORK" >/dev/null ||
        fail "$checksum $write: a target holds written bytes: $(check_targets "$WORK")"
      cmp -s "$regfile" "$WORK/key.old" || fail "$checksum $write: the key was changed"
      replaced=$(( ${#INSTALL_FILES[@]} - $(check_targets "$WORK" new | grep -c '^not new') ))
      [ "$replaced" -lt 46 ] || fail "$checksum $write: exit 3 with every file new"
      logged=$(grep -cE "^$TIME replaced " "$WORK/run.log")
      [ "$logged" -eq "$replaced" ] ||
        fail "$checksum $write: $logged 'replaced' lines for $replaced new files"
      # After the failure only the drop, the stop and the exit.
      sed -E "s/^$TIME //" "$WORK/run.log" | sed -n '/^failed /,$p' >"$WORK/after"
      [ "$(head -n1 "$WORK/after")" = "failed read the package: update.dat: it changed while it was being installed: download the update again and close the program that is writing it" ] ||
        fail "$checksum $write: the failure logged: $(head -n1 "$WORK/after")"
      grep -qE '^(replaced|durable|version-recorded) |verified' "$WORK/after" &&
        fail "$checksum $write: logged after the failure: $(cat "$WORK/after")"
      [ "$(tail -n1 "$WORK/after")" = "exit 3" ] || fail "$checksum $write: the log ends: $(tail -n1 "$WORK/after")"
      if [ "$replaced" -eq 0 ]; then said="no file changed"
      else said="$replaced of 46 files replaced, the other $((46 - replaced)) unchanged"; fi
      said="updater: the update package changed while it was being installed: update.dat: it changed while it was being installed: download the update again and close the program that is writing it; $said (log: $WORK/run.log)"
      [ "$(cat "$WORK/err")" = "$said" ] || fail "$checksum $write: standard error: $(cat "$WORK/err")"
      [ ! -s "$WORK/out" ] || fail "$checksum $write: standard output: $(cat "$WORK/out")"
      stopped_during=$((stopped_during + 1))
      echo "$checksum $write: exit 3, $replaced files new (the checked bytes), the others old"
      ;;
    *) fail "$checksum $write: exit code $code" ;;
  esac
}

for checksum in with_checksum without_checksum; do
  for write in last_image_4k zeros_20m; do
    trial "$checksum" "$write"
  done
done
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
