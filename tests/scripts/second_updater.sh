#!/usr/bin/env bash
# Two updaters on one installation at once (a double double-click, a script
# and a player): one runs, the other says that an update is already running
# and ends with 5, touching nothing. Three ways: two -silent runs started
# together; a -silent run while a wizard holds the installation; a run after
# the holder was killed (the system let go of its lock; the file it left is
# removed). After each: every target old or new, no copy left, Version new
# only once all 46 files are, no lock file left behind. The third argument
# is the game's file system: "ext4" (default, a loop image) or "ntfs"
# (ntfs-3g), see lib/file_systems.bash.
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
kind=${3:-ext4}
here=$(dirname "$0")
. "$here/../../tools/install_fixture.bash"
. "$here/lib/file_systems.bash"

root=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill -KILL "$holder" 2>/dev/null; wait 2>/dev/null; unmount_file_systems; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
game_file_system "$kind" "$root/game" 160
make_fixture "$root" 600 >"$root/fixture.log" 2>&1 || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
export UPDATER_BACKEND=headless
lock=$game/.update-running
refusal="updater: an update is already running: $game: another updater is updating it"

version() { sed -n 's/^Version=//p' "$regfile"; }
# Every target old or new, Version new only when all are, no lock file.
check_state() {  # <what>
  check_targets "$root" either || fail "$1: a target is damaged or a copy is left"
  if [ "$(version)" = "$NEW_VERSION" ]; then check_targets "$root" new >/dev/null || fail "$1: Version new before every file"; fi
  [ ! -e "$lock" ] || fail "$1: the lock file was left"
}
# The refused run said so, touched nothing and logged no replaced file.
check_refused() {  # <name> <exit code>
  [ "$2" -eq 5 ] || fail "$1: exit code $2, not 5: $(cat "$root/$1.err")"
  [[ "$(cat "$root/$1.err")" == "$refusal (log: "*")" ]] || fail "$1: said '$(cat "$root/$1.err")'"
  [ ! -s "$root/$1.out" ] || fail "$1: printed '$(cat "$root/$1.out")'"
  ! grep -q ' replaced ' "$root/$1.log" || fail "$1: replaced files"
  grep -q " failed start the update in: $game: another updater is updating it$" "$root/$1.log" ||
    fail "$1: the log does not say why: $(tail -n 3 "$root/$1.log")"
  [ "$(tail -n1 "$root/$1.log" | cut -d' ' -f2-)" = "exit 5" ] || fail "$1: log ends $(tail -n1 "$root/$1.log")"
}
silent() {  # <name>: a -silent run with its log; its exit code in $code
  (cd "$work" && exec timeout 120 "$updater" -silent -log "$root/$1.log") >"$root/$1.out" 2>"$root/$1.err"
  code=$?
}
NEW_VERSION='Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)'

# Two -silent runs started together.
(cd "$work" && exec timeout 120 "$updater" -silent -log "$root/a.log") >"$root/a.out" 2>"$root/a.err" &
a=$!
(cd "$work" && exec timeout 120 "$updater" -silent -log "$root/b.log") >"$root/b.out" 2>"$root/b.err" &
b=$!
wait "$a"; code_a=$?
wait "$b"; code_b=$?
echo "started together: exit codes $code_a and $code_b"
if [ "$code_a" -eq 0 ]; then check_refused b "$code_b"; else check_refused a "$code_a"; [ "$code_b" -eq 0 ] || fail "b: exit $code_b"; fi
check_targets "$root" new || fail "the run that went on did not complete"
[ "$(version)" = "$NEW_VERSION" ] || fail "Version not recorded"
check_state "started together"

# A wizard holds the installation (it stays on its completed page); a
# -silent run meanwhile is refused.
restore_old "$root"
printf 'Version=Version 3.69\nLocation=%s\n' "$game" >"$regfile"
# The holder is the program itself (no wrapper), so that the kill below ends it.
(cd "$work" && UPDATER_HEADLESS_SCRIPT="frames 4; key 13; frames 1000000" exec "$updater") \
  >"$root/wizard.out" 2>&1 &
holder=$!
for i in $(seq 1 600); do [ "$(version)" = "$NEW_VERSION" ] && break; sleep 0.05; done
[ "$(version)" = "$NEW_VERSION" ] || fail "the wizard did not complete its update"
[ -e "$lock" ] || fail "the wizard holds no lock file"
before=$(cd "$game" && find . -printf '%p %s %T@\n' | sort)
silent c
check_refused c "$code"
[ "$(cd "$game" && find . -printf '%p %s %T@\n' | sort)" = "$before" ] || fail "the refused run changed the folder"

# The holder is killed: the system lets go of its lock; the next run takes
# the installation and removes the file the holder left.
kill -KILL "$holder"
wait "$holder" 2>/dev/null
holder=""
[ -e "$lock" ] || fail "the killed wizard left no lock file to test with"
restore_old "$root"
printf 'Version=Version 3.69\nLocation=%s\n' "$game" >"$regfile"
printf 'left by a killed run' >"$lock"
silent d
[ "$code" -eq 0 ] || fail "the run after a killed holder exited $code: $(cat "$root/d.err")"
check_targets "$root" new || fail "the run after a killed holder did not complete"
check_state "after a killed holder"
echo "PASS ($kind)"
