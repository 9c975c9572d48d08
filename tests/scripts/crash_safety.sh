#!/usr/bin/env bash
# Kills the program with SIGKILL at many points of an update run and checks
# that every target is always either its old or its new content, that no
# partly written file is left (a kill between naming a finished copy and
# moving it over its target can leave that complete copy), and that a new run
# then completes the update and removes every leftover. The third argument
# puts the game folder on a file system of a given kind (lib/file_systems.bash).
set -euo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
here=$(dirname "$0")
. "$here/../../tools/install_fixture.bash"
. "$here/lib/file_systems.bash"

root=$(mktemp -d)
trap 'unmount_file_systems; rm -rf "$root"' EXIT
game_file_system "${3:-native}" "$root/game" 128
# Without unnamed files (NTFS) a copy has its name while it is written.
after_kill=either
[ "${3:-native}" = native ] || after_kill=killed
make_fixture "$root" 300

# Enter on the ready page starts the update; Escape once it is complete.
export UPDATER_BACKEND=headless
script='frames 4; key 13'

start=$(date +%s%N)
(cd "$work" && UPDATER_HEADLESS_SCRIPT="$script; frames 60; key 27" "$updater")
full_ms=$(( ($(date +%s%N) - start) / 1000000 ))
check_targets "$root" new || { echo "the reference run did not complete"; exit 1; }
echo "a whole run takes ${full_ms} ms"

# Put the old files back for the killed runs.
restore_old "$root"

runs=32
for run in $(seq 1 $runs); do
  delay_ms=$(( (run * full_ms) / runs + RANDOM % 7 ))
  (cd "$work" && exec env UPDATER_HEADLESS_SCRIPT="$script" "$updater") &
  pid=$!
  sleep "$(printf '0.%03d' $((delay_ms % 1000)))"
  sleep $((delay_ms / 1000))
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! check_targets "$root" "$after_kill"; then echo "run $run (killed after ${delay_ms} ms) left damage"; exit 1; fi
done
echo "$runs killed runs left every file whole"

# A leftover of a process that is gone, as a kill at the worst moment leaves.
printf 'left over' > "$game/data/.city.dat.updating-999999999"
(cd "$work" && UPDATER_HEADLESS_SCRIPT="$script; frames 60; key 27" "$updater")
check_targets "$root" new
grep -q '^Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)$' \
  "$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
echo "a new run completed the update"
