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

# The id of the wizard's window once it is there (waiting up to 20 s); fails
# when none appears.
wizard_window() {
  local id
  id=$(timeout 20 xdotool search --sync --name '^Stadiora 01/02 Update$' 2>/dev/null | head -n1)
  [ -n "$id" ] && echo "$id"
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

# ---- The wizard of tools/install_fixture.bash in a window, for the scripts
# that end it in the middle of an update. They source install_fixture.bash
# and click_through.bash too and set tool (x11_window_tool); the wizard's
# process id is in pid.

# Whether the wizard still runs (a process that has ended but is not yet
# reaped does not count).
running() {
  local state
  state=$(ps -o stat= -p "$pid" 2>/dev/null)
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# Starts the wizard (with the arguments given) on a new X server and waits
# until it shows the ready page (the pages' golden image). Sets pid.
start_wizard() {
  local golden
  golden="$(dirname "${BASH_SOURCE[0]}")/../../golden/page_ready.png"
  [ -s "$WORK/ready.ppm" ] || convert "$golden" "$WORK/ready.ppm" ||
    fail "could not read the golden ready page"
  start_xvfb
  rm -f "$WORK/shown.ppm"
  (cd "$work" && UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$WORK/shown.ppm" exec "$updater" "$@") \
    >"$WORK/updater.log" 2>&1 &
  pid=$!
  CHILD_PIDS=$pid
  local i
  for i in $(seq 1 600); do
    "$tool" compare "$WORK/shown.ppm" "$WORK/ready.ppm" 2>/dev/null && return 0
    running || fail "the wizard ended before showing the ready page"
    sleep 0.1
  done
  fail "the wizard did not show the ready page"
}

# wait_for_end SECONDS SINCE WHAT: waits up to SECONDS for the wizard to end;
# sets ended_ms (since SINCE, date +%s%N) and rc. Fails when it still runs
# then, saying how long after WHAT.
wait_for_end() {
  local i
  for i in $(seq 1 $(($1 * 50))); do
    running || break
    sleep 0.02
  done
  ended_ms=$(( ($(date +%s%N) - $2) / 1000000 ))
  running && fail "the wizard still runs ${ended_ms} ms after $3"
  wait "$pid"
  rc=$?
  CHILD_PIDS=""
}

# stop_under_way KIND [ARGS...]: starts the wizard (with ARGS), clicks
# "Next >" and stops the process (SIGSTOP) in the middle of the update, at a
# chosen moment however fast the machine copies: once the first file is
# replaced, or, on a file system where copies wait under names (KIND other
# than native), with a dozen copies waiting. The caller goes on from there.
stop_under_way() {
  local kind=$1 window first old_inode i
  shift
  start_wizard "$@"
  window=$(wizard_window) || fail "no wizard window"
  first="$game${INSTALL_FILES[0]}"
  old_inode=$(stat -c %i "$first")
  page_geometry "$work"
  click_button "$window" "$WORK/shown.ppm" "$BUTTON_X" "$BUTTON_Y" || fail "\"Next >\" was not pressed"
  for i in $(seq 1 6000); do
    under_way "$kind" "$first" "$old_inode" && break
    running || fail "the wizard ended before the update started"
    sleep 0.01
  done
  under_way "$kind" "$first" "$old_inode" || fail "the update did not start"
  kill -STOP "$pid"
}

under_way() {  # <kind> <first target> <its inode before the run>
  if [ "$1" = native ]; then
    [ "$(stat -c %i "$2" 2>/dev/null)" != "$3" ]
  else
    [ "$(find "$game" -name '.*.updating-*' | wc -l)" -ge 12 ]
  fi
}
