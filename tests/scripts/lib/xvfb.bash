# Shared by the real-window scripts: a private X server and a scratch folder,
# both removed when the script ends. Source it, then call start_xvfb.
# Sets WORK (scratch folder) and DISPLAY.

WORK=$(mktemp -d)
XVFB_PID=""
# Sanitizer builds: leave out what the system libraries under SDL keep.
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

cleanup() {
  # Stop what is still running (by the ids this script started), then tidy up.
  local pid
  for pid in ${CHILD_PIDS:-}; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$WORK"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

# Starts Xvfb on the first free display number from 90 on, with a screen of
# the given size (1024x768 unless told). Scripts running side by side may
# pick the same number at once: the server whose number it is holds the lock
# file with its process id, and the other one tries the next number. The
# server never resets (it would when its last client leaves, and refuse
# connections meanwhile).
start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      if [ -e "/tmp/.X11-unix/X${n}" ] && kill -0 "$XVFB_PID" 2>/dev/null &&
         [ "$(tr -d ' \n' <"/tmp/.X${n}-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
        export DISPLAY=":$n"
        unset WAYLAND_DISPLAY
        if timeout 5 xdpyinfo >/dev/null 2>&1 || timeout 5 xwininfo -root >/dev/null 2>&1; then
          return 0
        fi
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  fail "could not start Xvfb"
}

# Waits for a line in a file: wait_for_line <file> <regex> <seconds>.
wait_for_line() {
  local i
  for i in $(seq 1 $(($3 * 10))); do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Grabs a window and compares it with a dump (top 5 bits of each channel),
# trying a few times in case a present was still on its way.
screenshot_matches() {  # <tool> <window-id> <dump>
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    if [ -s "$3" ] && timeout 10 "$1" grab "$2" "$WORK/shot.ppm" &&
       timeout 10 "$1" compare "$WORK/shot.ppm" "$3" 2>"$WORK/compare.log"; then
      return 0
    fi
    sleep 0.3
  done
  cat "$WORK/compare.log" >&2
  return 1
}
