#!/usr/bin/env bash
# The wizard as a screen reader meets it: updater.exe in a real Wine window on
# a private X server, read from another process through Microsoft Active
# Accessibility only (screen_reader_probe.exe). Each page's children are
# listed and checked; "Next >" is pressed through accDoDefaultAction and the
# bar's value must grow; the completed page's disabled "< Back" must refuse
# a press; "Finish" pressed the same way ends the wizard. No mouse or key
# event is sent: all 46 files must be new and Version recorded. A hook of
# the kind screen readers load into the program (screen_reader_hook.dll)
# must hear each page come and read its focused button. The listings are
# kept in <build>/test-artefacts/wine_screen_reader/.
# Usage: screen_reader.sh <Windows build folder>
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib/wine.bash"
source "$top/tools/install_fixture.bash"
probe=$build/tests/scripts/wine/screen_reader_probe.exe
[ -f "$probe" ] || fail "no probe at $probe"
out=$build/test-artefacts/wine_screen_reader
rm -rf "$out"
mkdir -p "$out"

start_wine
updater=/bin/true  # packed below by the Windows program itself
make_fixture "$WORK" 300 >"$WORK/fixture.log" 2>&1 || fail "could not prepare the installation"
cp "$build/dist/updater.exe" "$work/"
(cd "$work" && timeout 120 wine ./updater.exe -pack -silent) >"$WORK/pack.log" 2>&1 ||
  fail "updater.exe -pack -silent failed"
write_game_key "$game" || fail "could not write the game key"

probe() {  # <listing file> <arguments...>
  local file=$1
  shift
  timeout 60 wine "$probe" "$@" 2>&1 | tr -d '\r' >"$file"
  return "${PIPESTATUS[0]}"
}

# The listing must hold these lines, in this order, and nothing else but the
# client's own line and the focus.
expect_listing() {  # <listing> <page> <expected lines>
  local got
  got=$(grep -v -e '^client ' -e '^focus ' "$1")
  [ "$got" = "$3" ] || fail "the $2 page reads otherwise:
--- expected
$3
--- got
$got"
  grep -q '^client "Stadiora 01/02 Update" role client, 640x480, at the window.s client area: yes$' "$1" ||
    fail "the $2 page's client area: $(grep '^client ' "$1")"
}

# A screen reader's hook, loaded into the wizard's process by the system, hears
# the events each page raises and reads what they name.
hook=$build/tests/scripts/wine/screen_reader_hook.dll
heard=$hook.log
rm -f "$heard"
(exec timeout 200 wine "$probe" listen "$(winpath "$hook")" "$(winpath "$WORK/stop-listening")") \
  >"$WORK/listen.log" 2>&1 &
LISTENER=$!
for i in $(seq 1 100); do grep -q listening "$WORK/listen.log" 2>/dev/null && break; sleep 0.1; done
grep -q listening "$WORK/listen.log" || fail "the hook was not set"

start_updater "$work" "$WORK/updater.log"
CHILD_PIDS="$UPDATER_PID $LISTENER"
sleep 1
probe "$out/1-ready.txt" list || fail "listing the ready page failed: $(cat "$out/1-ready.txt")"
expect_listing "$out/1-ready.txt" ready "$(cat <<'LIST'
1 text "Stadiora 01/02 Update" [read-only] at 10,0 209x24
2 text "Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)" [read-only] at 10,24 381x15
3 text "Current installed version:" [read-only] at 124,108 117x13
4 text "Version 3.70" [read-only] at 137,125 59x13
5 text "New version to install:" [read-only] at 124,159 104x13
6 text "Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)" [read-only] at 137,176 283x13
7 text "Click 'Next' to update" [read-only] at 124,210 101x13
8 push button "< Back" [focusable] action "Press" at 353,367 80x20
9 push button "Next >" [focusable,focused,default] action "Press" at 443,367 80x20
10 push button "Exit" [focusable] action "Press" at 540,440 80x20
hit test 10 of 10, navigation in order
LIST
)"

probe "$out/2-updating.txt" press "Next >" --watch 60 ||
  fail "pressing Next > failed: $(cat "$out/2-updating.txt")"
grep -q '^pressed "Next >"$' "$out/2-updating.txt" || fail "Next > was not pressed"
grep -q '^completed page$' "$out/2-updating.txt" || fail "the completed page never came"
grep -qE '^[0-9]+ progress bar "Updating\.\.\." \[read-only\] value "[0-9]+%" at 117,230 406x20$' \
  "$out/2-updating.txt" || fail "the updating page's bar reads otherwise"
# The wizard answers one call a frame and replaces one file a frame: the bar
# is read at several values, each larger than the one before (how many the
# probe catches depends on how fast the machine copies; listing the page
# first takes frames of its own).
mapfile -t values < <(sed -n 's/^bar \([0-9]*\)%$/\1/p' "$out/2-updating.txt")
[ "${#values[@]}" -ge 3 ] || fail "the bar was seen at fewer than three values: ${values[*]}"
for ((i = 1; i < ${#values[@]}; i++)); do
  [ "${values[i]}" -gt "${values[i - 1]}" ] || fail "the bar's value did not grow: ${values[*]}"
done
[ "${values[-1]}" -le 100 ] || fail "the bar went past 100%: ${values[*]}"

wait_for_new_version 60 || fail "the update did not complete (Version: '$(game_version)')"
probe "$out/3-completed.txt" list || fail "listing the completed page failed"
expect_listing "$out/3-completed.txt" completed "$(cat <<'LIST'
1 text "Stadiora 01/02 Update" [read-only] at 10,0 209x24
2 text "Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)" [read-only] at 10,24 381x15
3 text "Update completed" [read-only] at 124,108 86x13
4 push button "< Back" [unavailable] action "Press" at 353,367 80x20
5 push button "Finish" [focusable,focused,default] action "Press" at 443,367 80x20
6 push button "Exit" [focusable] action "Press" at 540,440 80x20
hit test 6 of 6, navigation in order
LIST
)"

# A disabled button refuses; the page stays.
probe "$out/4-back.txt" press "< Back"
rc=$?
[ "$rc" -eq 3 ] || fail "pressing the disabled < Back gave exit code $rc: $(cat "$out/4-back.txt")"
probe "$out/5-finish.txt" press "Finish" || fail "pressing Finish failed: $(cat "$out/5-finish.txt")"
wait "$UPDATER_PID"
rc=$?
CHILD_PIDS=""
[ "$rc" -eq 0 ] || fail "the wizard ended with exit code $rc"

touch "$WORK/stop-listening"
wait "$LISTENER"
CHILD_PIDS=""
tr -d '\r' <"$heard" >"$out/6-heard.txt" 2>/dev/null
# Each page is read out when it comes: the ready page's "Next >" and the
# completed page's "Finish" get the focus, the bar's growth is told, a few
# times a second at most.
grep -q '^focus [0-9]* "Next >"$' "$out/6-heard.txt" || fail "the ready page's focus was not heard"
grep -q '^focus [0-9]* "Finish"$' "$out/6-heard.txt" || fail "the completed page's focus was not heard"
[ "$(grep -c '^reorder 0$' "$out/6-heard.txt")" -ge 3 ] || fail "fewer than three pages were heard"
grep -q '^value [0-9]* "[0-9]*%"$' "$out/6-heard.txt" || fail "the bar's growth was not heard"

check_update_done
for page in 1-ready 2-updating 3-completed 6-heard; do
  echo "--- $page"
  cat "$out/$page.txt"
done
echo "PASS (listings in $out)"
