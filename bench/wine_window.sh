#!/usr/bin/env bash
# Runs the Windows window benchmark under Wine on a private X server: present
# of a whole frame and of a progress-bar piece against a memcpy of the frame,
# then the idle main loop's CPU and how often it wakes (context switches of
# all its threads, from /proc). Wine's own server does part of the work of
# every window call, so its CPU over the idle phase is shown beside the
# program's.
# Usage: bench/wine_window.sh <Windows build folder> [idle seconds]
set -uo pipefail
build=$(realpath "$1")
idle=${2:-5}
source "$(dirname "$0")/../tests/scripts/wine/lib/wine.bash"
program=$build/bench/win32/bench_window_win32.exe
[ -f "$program" ] || fail "no $program (build the target bench_window_win32)"

# CPU ticks (user + system) of a process, and the context switches of all its threads.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# One line per thread: its id and context switches so far.
switches() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v t="${task##*/}" '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print t, n + 0 }' \
      "$task/status" 2>/dev/null
  done
}
# Switches between two samples, over the threads that lived through both.
switches_between() {
  awk 'NR == FNR { before[$1] = $2; next } ($1 in before) { n += $2 - before[$1] } END { print n + 0 }' \
    <(echo "$1") <(echo "$2")
}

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

# The Linux process running the Windows program: Wine names it after the
# .exe (the kernel keeps the first 15 characters). Its launcher may carry the
# name as well for a while; the program is the one with the most threads.
program_process() {
  local pid name best="" most=0 n
  name=$(basename "$program" | cut -c1-15)
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] || continue
    n=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
    [ "$n" -gt "$most" ] && { best=$pid most=$n; }
  done
  echo "$best"
}

start_wine
server=$(our_wineserver)
[ -n "$server" ] || fail "the prefix's wineserver was not found"
timeout 120 wine "$program" --idle "$idle" >"$WORK/bench.log" 2>&1 &
CHILD_PIDS=$!
# Wine may hold the program's output until it ends: the idle phase is told
# by the thread the program starts for it instead.
for i in $(seq 1 600); do pid=$(program_process); [ -n "$pid" ] && break; sleep 0.1; done
[ -n "$pid" ] || fail "the benchmark did not start"
threads() { ls "/proc/$pid/task" 2>/dev/null | wc -l; }
first=$(threads)
for i in $(seq 1 600); do [ "$(threads)" -gt "$first" ] && break; sleep 0.1; done
[ "$(threads)" -gt "$first" ] || fail "no idle phase seen"
sleep 0.5
hz=$(getconf CLK_TCK)
s0=$(ticks "$server") w0=$(switches "$pid")
sleep $((idle - 1))
s1=$(ticks "$server") w1=$(switches "$pid")
wait_for_line "$WORK/bench.log" '^idle' $((idle + 30)) || fail "the idle phase did not end"
tr -d '\r' <"$WORK/bench.log"
awk -v t=$((s1 - s0)) -v hz="$hz" -v s=$((idle - 1)) \
  'BEGIN { printf "wineserver meanwhile: cpu_per_wall %.4f (%d ticks of 1/%d s)\n", t / hz / s, t, hz }'
[ -n "$pid" ] && awk -v w="$(switches_between "$w0" "$w1")" -v s=$((idle - 1)) \
  'BEGIN { printf "idle window: %.1f wake-ups/s (context switches of the program over %d s)\n", w / s, s }'
