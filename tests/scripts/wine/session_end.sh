#!/usr/bin/env bash
# The Windows session ends (Wine's end of session: each window is asked and
# then told) while an update of large files runs: the program ends at once
# with exit code 1 between two files, every target is old or new with no
# temporary file beside it, Version is still the old one unless the run was
# through, and a second run completes the update.
# Usage: session_end.sh <Windows build folder>
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib/wine.bash"
source "$top/tools/install_fixture.bash"
source "$top/tools/click_through.bash"

start_wine
updater="$WORK/packer.sh"
printf '#!/bin/sh\nexec timeout 120 wine "%s" "$@"\n' "$build/dist/updater.exe" >"$updater"
chmod +x "$updater"
make_fixture "$WORK" 6000 >"$WORK/fixture.log" 2>&1 || fail "could not prepare the installation"
cp "$build/dist/updater.exe" "$work/"
write_game_key "$game" || fail "could not write the game key"

start_updater "$work" "$WORK/updater.log"
sleep 1
touch "$WORK/before-run"
click_panel_button "$WINDOW" "$work"
# The session ends as soon as the first file has been replaced.
for i in $(seq 1 300); do
  [ -n "$(find "$game" -type f -newer "$WORK/before-run" -print -quit)" ] && break
  sleep 0.05
done
timeout 60 wine wineboot --end-session >"$WORK/wineboot-end.log" 2>&1
for i in $(seq 1 100); do kill -0 "$UPDATER_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$UPDATER_PID" 2>/dev/null && fail "the wizard outlived the session by 10 s"
wait "$UPDATER_PID"
rc=$?
CHILD_PIDS=""
[ "$rc" -eq 1 ] || fail "the session's end left exit code $rc, not 1"

check_targets "$WORK" >"$WORK/targets.log" || fail "a target was damaged: $(cat "$WORK/targets.log")"
left=$(find "$game" -name '.*.updating-*')
[ -z "$left" ] || fail "temporary files were left: $left"
replaced=$( (cd "$game" && sha1sum "${INSTALL_FILES[@]/#\//}") | cut -c1-40 |
  grep -cFf <(cut -c1-40 "$WORK/sums.new") || true)
version=$(game_version)
if [ "$replaced" -lt 46 ]; then
  [ "$version" = "Version 3.69" ] || fail "Version is '$version' after a run that was cut short"
else
  echo "note: the run was through before the session ended"
fi
echo "stopped after $replaced of 46 files"

start_updater "$work" "$WORK/rerun.log"
sleep 1
click_panel_button "$WINDOW" "$work"
wait_for_new_version 120 || fail "the second run did not complete"
sleep 1
click_panel_button "$WINDOW" "$work"
wait "$UPDATER_PID"
rc=$?
CHILD_PIDS=""
[ "$rc" -eq 0 ] || fail "the second run ended with exit code $rc"
check_targets "$WORK" new || fail "the second run did not replace every file"
echo "PASS"
