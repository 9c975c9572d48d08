#!/usr/bin/env bash
# Runs the Windows window benchmark under Wine on a private X server: present
# of a whole frame and of a progress-bar piece against a memcpy of the frame,
# then the idle main loop's CPU. Wine's own server does part of the work of
# every window call, so its CPU over the idle phase is shown beside the
# program's.
# Usage: bench/wine_window.sh <Windows build folder> [idle seconds]
set -uo pipefail
build=$(realpath "$1")
idle=${2:-5}
source "$(dirname "$0")/../tests/scripts/wine/lib/wine.bash"
program=$build/bench/win32/bench_window_win32.exe
[ -f "$program" ] || fail "no $program (build the target bench_window_win32)"

# CPU ticks (user + system) of a process.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# The wineserver of this prefix: its working folder is named after the
# prefix's device and inode.
our_wineserver() {
  local dev ino dir pid
  read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
  dir=$(printf 'server-%x-%x' "$dev" "$ino")
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/cwd" 2>/dev/null | xargs -r basename)" = "$dir" ] &&
      [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == *wineserver* ]] && { echo "$pid"; return; }
  done
}

start_wine
server=$(our_wineserver)
[ -n "$server" ] || fail "the prefix's wineserver was not found"
timeout 120 wine "$program" --idle "$idle" >"$WORK/bench.log" 2>&1 &
CHILD_PIDS=$!
wait_for_line "$WORK/bench.log" '^memcpy' 60 || fail "the benchmark did not run"
sleep 0.5
hz=$(getconf CLK_TCK)
s0=$(ticks "$server")
sleep $((idle - 1))
s1=$(ticks "$server")
wait_for_line "$WORK/bench.log" '^idle' $((idle + 30)) || fail "the idle phase did not end"
tr -d '\r' <"$WORK/bench.log"
awk -v t=$((s1 - s0)) -v hz="$hz" -v s=$((idle - 1)) \
  'BEGIN { printf "wineserver meanwhile: cpu_per_wall %.4f (%d ticks of 1/%d s)\n", t / hz / s, t, hz }'
