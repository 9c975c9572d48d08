#!/usr/bin/env bash
# The Windows backend on its own in a real Wine window (the probe checks the
# window, events, present, cursors), and a session that ends while a file is
# pending: the process ends at once and the target keeps its old bytes.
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
echo "PASS"
