#!/usr/bin/env bash
# The Windows backend on its own in a real Wine window (the probe checks the
# window, events, present, cursors), and a session that ends while a file is
# pending: the process ends at once and the target keeps its old bytes. A
# document is opened through the desktop's shell (as the player, where the
# program runs elevated), and through this process's own shell call where
# there is no desktop shell: either way it reaches the stand-in handler.
# Usage: backend_probe.sh <Windows build folder>
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib/wine.bash"
probe=$build/tests/scripts/wine/win32_backend_probe.exe
[ -f "$probe" ] || fail "no probe at $probe"

start_wine
timeout 120 wine "$probe" 2>&1 | tr -d '\r' >"$WORK/probe.log"
rc=${PIPESTATUS[0]}
grep -q '^PASS$' "$WORK/probe.log" && [ "$rc" -eq 0 ] || {
  grep -v '^ok ' "$WORK/probe.log" >&2
  fail "the probe found faults (exit code $rc)"
}

printf 'old contents\n' >"$WORK/target.bin"
timeout 60 wine "$probe" --end-session "$(winpath "$WORK/target.bin")" >"$WORK/session.log" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "the session's end left exit code $rc, not 1"
grep -q 'the session is ending' "$WORK/session.log" || fail "no word on standard error"
[ "$(cat "$WORK/target.bin")" = "old contents" ] || fail "the target was touched"
left=$(find "$WORK" -maxdepth 1 -name '*target*' ! -name target.bin)
[ -z "$left" ] || fail "a temporary file was left: $left"
# Wine's desktop shell (explorer) answers the whole chain from the shell
# window to ShellExecute; the fallback is asked on its own.
for way in open:desktop_shell open-here:this_process; do
  rm -f "$WORK/opened.txt"
  printf 'read me\n' >"$WORK/read me.txt"
  said=$(timeout 60 wine "$probe" "--${way%%:*}" "$(winpath "$WORK/read me.txt")" 2>&1 | tr -d '\r')
  [ "$said" = "opened by ${way#*:}" ] || fail "--${way%%:*}: '$said'"
  for i in $(seq 1 100); do [ -s "$WORK/opened.txt" ] && break; sleep 0.1; done
  opened=$(tr -d '\r' <"$WORK/opened.txt" 2>/dev/null)
  [ "${opened//\\//}" = "Z:$WORK/read me.txt" ] || fail "--${way%%:*} did not reach the handler: '$opened'"
done
echo "PASS"
