#!/usr/bin/env bash
# A whole update in a real window under a private X server: the wizard shows
# the ready page, "Next >" is clicked (press, short pause, release), the run
# completes, "Finish" is clicked; then the files, the registry value and the
# readme request are checked. Screenshots of the ready, updating and
# completed pages are kept in <build>/test-artefacts/end_to_end/.
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/lib/xvfb.bash"
source "$top/tools/install_fixture.bash"
source "$top/tools/click_through.bash"

make_fixture "$WORK" 1200 >/dev/null || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
shots="$build/test-artefacts/end_to_end"
rm -rf "$shots"

start_xvfb
# A stand-in opener records what the program asks the desktop to open.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$WORK/opened.txt" > "$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
(cd "$work" && PATH="$WORK/bin:$PATH" UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$WORK/presented.ppm" \
  exec timeout 120 "$updater") \
  >"$WORK/updater.log" 2>&1 &
pid=$!
CHILD_PIDS=$pid

window=$(wizard_window) || fail "no wizard window"
click_through_update "$window" "$work" "$regfile" "$shots" "$WORK/presented.ppm" || fail "the update did not complete"
wait "$pid"
rc=$?
CHILD_PIDS=""
[ "$rc" -eq 0 ] || fail "the wizard ended with exit code $rc"

check_targets "$WORK" new || fail "not every file was replaced"
grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' "$regfile" ||
  fail "the new version was not recorded"
for i in $(seq 1 50); do [ -s "$WORK/opened.txt" ] && break; sleep 0.1; done
[ "$(cat "$WORK/opened.txt" 2>/dev/null)" = "$game/readme.txt" ] ||
  fail "the readme was not opened: '$(cat "$WORK/opened.txt" 2>/dev/null)'"
for page in 1-ready 2-updating 3-completed; do
  [ -s "$shots/$page.png" ] || fail "no screenshot $page"
done
# Three different pictures: the progress page was caught with the bar part-way.
for pair in "1-ready 2-updating" "2-updating 3-completed" "1-ready 3-completed"; do
  read -r one other <<<"$pair"
  differing=$(compare -metric AE "$shots/$one.png" "$shots/$other.png" null: 2>&1)
  [ "${differing%% *}" != "0" ] || fail "the $one and $other screenshots show the same picture"
done
echo "PASS (screenshots in $shots)"
