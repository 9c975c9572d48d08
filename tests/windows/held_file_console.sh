#!/usr/bin/env bash
# The line that names the holder of a held target, from "updater.exe
# -silent" under Wine: in cmd's "start /wait" on a terminal (a pseudo-
# terminal here) it reaches the console, and redirected to a file it ends in
# LF as every other line does (no CR). Another program holds data\dan.lng
# open, sharing nothing, for longer than the run waits; each run ends with 4,
# every file old or new. A second updater started meanwhile is refused (5).
# Usage: held_file_console.sh <updater.exe> <hold_file.exe> <game_key_tool.exe> <build folder>
set -uo pipefail
exe=$(realpath "$1")
hold_tool=$(realpath "$2")
key_tool=$(realpath "$3")
build=$(realpath "$4")
top=$(realpath "$(dirname "$0")/../..")
source "$top/tools/install_fixture.bash"
source "$(dirname "$0")/lib/wine_prefix.bash"

root=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start_wine_prefix
make_exe_fixture "$root"
win_game=$(winepath -w "$game" 2>/dev/null)
timeout 60 wine "$key_tool" set 64 REG_SZ "$win_game" 'Version 3.69' >/dev/null || fail "could not write the game key"
held='\data\dan.lng'

timeout 120 wine "$hold_tool" "$win_game$held" 60000 >"$root/holder.out" 2>&1 &
holder=$!
for i in $(seq 1 200); do grep -q held "$root/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q held "$root/holder.out" || fail "the file could not be held: $(cat "$root/holder.out")"
line="updater: $win_game$held is in use by "

# cmd's "start /wait" on a terminal: the line reaches its console.
(cd "$work" && script -qec "timeout 120 wine cmd /c 'start /wait updater.exe -silent & echo code %errorlevel%'" /dev/null) \
  >"$root/console.out" 2>&1
console=$(tr -d '\r' <"$root/console.out")
grep -qF "$line" <<<"$console" || fail "the console did not get the holder's line: $console"
grep -q 'code 4' <<<"$console" || fail "start /wait did not end with 4: $console"
check_targets "$root" either >/dev/null || fail "a target is damaged after the run on the console"

# Redirected: the line ends in LF, as every other line does, and comes once.
(cd "$work" && timeout 120 wine ./updater.exe -silent) >"$root/out.txt" 2>"$root/err.txt"
code=$?
[ "$code" -eq 4 ] || fail "the redirected run ended with $code"
grep -v '^wine: ' "$root/err.txt" >"$root/said.txt"
! grep -q $'\r' "$root/said.txt" || fail "a line ends in CR LF: $(od -c "$root/said.txt" | tail -n 4)"
[ "$(grep -cF "$line" "$root/said.txt")" -eq 1 ] || fail "the holder's line is not there once: $(cat "$root/said.txt")"
check_targets "$root" either >/dev/null || fail "a target is damaged after the redirected run"
[ -z "$(find "$game" -name '*.updating*' -o -name '.update-running')" ] || fail "a copy or the lock file is left"
# A second updater while the first waits on the held file: the second says
# that an update is already running and ends with 5, touching nothing; the
# first goes on (and ends with 4 once its wait is over).
(cd "$work" && exec timeout 120 wine ./updater.exe -silent) >"$root/first.out" 2>"$root/first.err" &
first=$!
for i in $(seq 1 200); do [ -e "$game/.update-running" ] && break; sleep 0.05; done
[ -e "$game/.update-running" ] || fail "the first run holds no lock file"
(cd "$work" && timeout 120 wine ./updater.exe -silent) >"$root/second.out" 2>"$root/second.err"
code=$?
wait "$first"
first_code=$?
[ "$code" -eq 5 ] || fail "the second run ended with $code: $(cat "$root/second.err")"
[[ "$(grep -v '^wine: ' "$root/second.err" | tr -d '\r')" == "updater: an update is already running: $win_game: another updater is updating it (log: "*")" ]] ||
  fail "the second run said: $(cat "$root/second.err")"
[ "$first_code" -eq 4 ] || fail "the first run ended with $first_code"
check_targets "$root" either >/dev/null || fail "a target is damaged after the two runs"
[ -z "$(find "$game" -name '*.updating*' -o -name '.update-running')" ] || fail "a copy or the lock file is left after the two runs"
echo "PASS"
