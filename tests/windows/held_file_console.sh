#!/usr/bin/env bash
# The line that names the holder of a held target, from "updater.exe
# -silent" under Wine: in cmd's "start /wait" on a terminal (a pseudo-
# terminal here) it reaches the console, and redirected to a file it ends in
# LF as every other line does (no CR). Another program holds data\dan.lng
# open, sharing nothing, for longer than the run waits; each run ends with 4,
# every file old or new.
# Usage: held_file_console.sh <updater.exe> <hold_file.exe> <game_key_tool.exe> <build folder>
set -uo pipefail
exe=$(realpath "$1")
hold_tool=$(realpath "$2")
key_tool=$(realpath "$3")
build=$(realpath "$4")
top=$(realpath "$(dirname "$0")/../..")
source "$top/tools/install_fixture.bash"

export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY WINEARCH
root=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

wineserver -p10 </dev/null >/dev/null 2>&1 || true
timeout 120 wineboot </dev/null >/dev/null 2>&1 || fail "the Wine prefix did not start"
run_exe() { timeout 60 wine "$exe" "$@"; }
updater=run_exe
make_fixture "$root" 4 >"$root/fixture.log" 2>&1 || fail "could not prepare the files: $(cat "$root/fixture.log")"
cp "$exe" "$work/"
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
echo "PASS"
