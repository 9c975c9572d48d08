#!/usr/bin/env bash
# A power cut during an update and just after it: the game folder and the
# registry folder each on an ext4 file system of its own (loop images), both
# stopped at once by the shutdown ioctl with "no log flush" (what the journal
# has not committed is lost), then mounted again so that the journals replay.
# After each cut every target is old or new, the Version is new only if all
# targets are, a run that had stored the new Version (and shown the completed
# page) is whole, and a new run completes the update. Needs root and loop
# devices; elsewhere it is skipped (exit 77).
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
shutdown="$build/tests/scripts/fs_shutdown"
source "$top/tools/install_fixture.bash"

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "needs root to mount file systems"
command -v mkfs.ext4 >/dev/null || skip "no mkfs.ext4 (e2fsprogs)"
[ -x "$shutdown" ] || fail "fs_shutdown not built in $build/tests/scripts"

root=$(mktemp -d)
images=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  umount "$root/game" "$root/registry" 2>/dev/null
  rm -rf "$root" "$images"
}
trap cleanup EXIT

for fs in game registry; do
  truncate -s 256M "$images/$fs.img"
  mkfs.ext4 -q -F "$images/$fs.img" || fail "mkfs.ext4 failed"
  mkdir -p "$root/$fs"
  mount -o loop "$images/$fs.img" "$root/$fs" 2>/dev/null || skip "cannot mount a loop image here"
done
remount() {
  umount "$root/game" "$root/registry" || fail "cannot unmount after the cut"
  mount -o loop "$images/game.img" "$root/game" && mount -o loop "$images/registry.img" "$root/registry" ||
    fail "cannot mount again after the cut"
}

# About 70 MB of new files: two groups of copies, each committed at once.
make_fixture "$root" 1500 >/dev/null || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
export UPDATER_BACKEND=headless
run_script='frames 4; key 13; frames 60; key 27'

# The installation as before any run, on the disk before the next cut.
reset_old() {
  find "$game" -mindepth 1 -maxdepth 1 ! -name lost+found -exec rm -rf {} +
  cp -a "$root/game.orig/." "$game/"
  printf 'Version=Version 3.69\nLocation=%s\n' "$game" > "$regfile"
  sync
}

version() { grep '^Version=' "$regfile" 2>/dev/null; }
NEW_VERSION='Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)'

# After a cut and the replay: every target whole, the Version truthful, and a
# new run completes the update.
check_after_cut() {
  local what=$1
  check_targets "$root" >/dev/null || { check_targets "$root"; fail "$what: a target was damaged"; }
  case "$(version)" in
    "$NEW_VERSION") check_targets "$root" new >/dev/null || fail "$what: Version is new, files are not" ;;
    'Version=Version 3.69') ;;
    *) fail "$what: the key file lost its Version: $(cat "$regfile" 2>&1)" ;;
  esac
  (cd "$work" && UPDATER_HEADLESS_SCRIPT="$run_script" "$updater" 2>/dev/null) || fail "$what: the new run failed"
  check_targets "$root" new >/dev/null || fail "$what: the new run did not replace every file"
  [ "$(version)" = "$NEW_VERSION" ] || fail "$what: the new run did not record the version"
}

reset_old
start=$(date +%s%N)
(cd "$work" && UPDATER_HEADLESS_SCRIPT="$run_script" "$updater" 2>/dev/null) || fail "the reference run failed"
full_ms=$(( ($(date +%s%N) - start) / 1000000 ))
check_targets "$root" new >/dev/null || fail "the reference run did not complete"
echo "a whole run takes ${full_ms} ms"

# Cuts at random moments of a run.
during=8
for cut in $(seq 1 $during); do
  reset_old
  delay_ms=$(( RANDOM % (full_ms + 1) ))
  (cd "$work" && exec env UPDATER_HEADLESS_SCRIPT="$run_script" "$updater" 2>/dev/null) &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  "$shutdown" "$game" "$registry" || fail "the shutdown ioctl failed"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  remount
  replaced=$(check_targets "$root" new | grep -c '^not new' || true)
  echo "cut after ${delay_ms} ms: $((${#INSTALL_FILES[@]} - replaced)) of ${#INSTALL_FILES[@]} new, $(version)"
  check_after_cut "cut after ${delay_ms} ms"
done

# Cuts just after a run that stored the new Version and ended with 0.
after=4
for cut in $(seq 1 $after); do
  reset_old
  (cd "$work" && UPDATER_HEADLESS_SCRIPT="$run_script" "$updater" 2>/dev/null) || fail "a run failed"
  [ "$(version)" = "$NEW_VERSION" ] || fail "a run ended without storing the version"
  "$shutdown" "$game" "$registry" || fail "the shutdown ioctl failed"
  remount
  replaced=$(check_targets "$root" new | grep -c '^not new' || true)
  echo "cut after a completed run: $((${#INSTALL_FILES[@]} - replaced)) of ${#INSTALL_FILES[@]} new, $(version)"
  [ "$(version)" = "$NEW_VERSION" ] && [ "$replaced" -eq 0 ] || fail "a completed run was undone by the cut"
  check_after_cut "cut after a completed run"
done
echo "PASS: $during cuts during a run and $after after it"
