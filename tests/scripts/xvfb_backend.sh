#!/usr/bin/env bash
# The SDL backend on its own in a real window under a private X server:
# presented pieces of a test pattern reach the screen unscaled and in place,
# and keys, typed characters, the pointer and a close request arrive as the
# program's events (virtual-key codes, code page 1252 characters).
set -uo pipefail
BUILD=$(realpath "$2")
TOOL="$BUILD/tests/scripts/x11_window_tool"
PROBE="$BUILD/tests/scripts/sdl_backend_probe"
source "$(dirname "$0")/lib/xvfb.bash"
[ -x "$TOOL" ] && [ -x "$PROBE" ] || fail "helpers not built in $BUILD/tests/scripts"

start_xvfb
DUMP="$WORK/presented.ppm"
OUT="$WORK/probe.log"
(cd "$WORK" && UPDATER_PRESENT_DUMP="$DUMP" exec timeout 60 "$PROBE") >"$OUT" 2>&1 &
PROBE_PID=$!
CHILD_PIDS=$PROBE_PID
id=$(timeout 20 xdotool search --sync --name '^Backend probe$' 2>/dev/null | head -n1)
[ -n "$id" ] || fail "no probe window"
wait_for_line "$OUT" "^ready$" 20 || fail "the probe did not present"
screenshot_matches "$TOOL" "$id" "$DUMP" || fail "the window does not show the presented pattern"
# The dump itself must hold the pattern (compared by 5-bit channels): pixel
# (0,1) is colour 640*7 & 0x7FFF = 0x1180, red 4, green 12, blue 0, and the
# corner drawn twice is magenta.
pixel() {  # <x> <y>: the dump's 5-bit channels of one pixel, as "r g b"
  local offset=$((15 + ($2 * 640 + $1) * 3)) r g b
  read -r r g b < <(od -An -tu1 -j "$offset" -N 3 "$DUMP")
  echo "$((r >> 3)) $((g >> 3)) $((b >> 3))"
}
[ "$(pixel 0 1)" = "4 12 0" ] || fail "pattern pixel (0,1) is $(pixel 0 1)"
[ "$(pixel 230 120)" = "31 0 31" ] || fail "redrawn corner is $(pixel 230 120)"

# Nothing below waits for a fixed time: the X server hands the probe its
# events in the order they were made (focus, key map, keys, pointer, close),
# so each step waits only for the probe to report what it has received. SDL
# reads the keyboard's live state when the focus arrives, so the keys wait
# until a pointer move made after the focus change has come through.
timeout 10 xdotool windowfocus --sync "$id" 2>/dev/null || timeout 10 xdotool windowfocus "$id"
timeout 10 xdotool mousemove --window "$id" 1 1
wait_for_line "$OUT" "^move 1 1$" 10 || fail "the probe did not take the focus"
# Keys held with the left Alt belong to the desktop; without Num Lock the
# keypad's 4, 6, 0 and . are Left, Right, Insert and Delete.
timeout 20 xdotool key --delay 20 BackSpace Tab Return KP_Enter Escape Left Right Insert Delete \
  KP_Add KP_Subtract minus equal F1 F9 F12 a shift+z alt+Return alt+b 5 KP_Left KP_Right KP_Insert \
  KP_Delete space
wait_for_line "$OUT" "^char 32$" 10 || fail "the keys did not arrive"
timeout 10 "$TOOL" bind eacute EuroSign leftdoublequotemark || fail "could not bind the typed symbols"
timeout 20 xdotool type --delay 50 'é€“'
wait_for_line "$OUT" "^char 147$" 10 || fail "the typed text did not arrive"
timeout 10 xdotool mousemove --window "$id" 10 20 click 3 click 1
wait_for_line "$OUT" "^up$" 10 || fail "the click did not arrive"
# A move onto the window's edge is the program's like any other.
timeout 10 xdotool mousemove --window "$id" 0 25
wait_for_line "$OUT" "^move 0 25$" 10 || fail "the move onto the edge did not arrive"
# Pressed inside, released outside (the window sits at 192,144): the pointer
# is the window's while the button is held, so the release arrives, with the
# place outside where it happened first (no button under the last position
# inside may fire); the pointer's way out is not the program's, nor the edge
# position that SDL reports for a pointer outside.
timeout 10 xdotool mousemove --window "$id" 30 40 mousedown 1 mousemove 100 60 mousemove 5 5 mouseup 1
timeout 10 "$TOOL" close "$id" || fail "could not send the close request"
wait "$PROBE_PID"
rc=$?
CHILD_PIDS=""
[ "$rc" -eq 0 ] || fail "the probe ended with $rc"

# Keys: shift's own key-down (16) and paints are left out of the comparison.
keys=$(sed -n '/^ready$/,/^char 32$/p' "$OUT" | grep -E '^(key|char) ' | grep -vx 'key 16' | tr '\n' ' ')
expected="key 8 char 8 key 9 char 9 key 13 char 13 key 13 char 13 key 27 char 27 key 37 key 39 key 45 \
key 46 key 107 char 43 key 109 char 45 key 189 char 45 key 187 char 61 key 112 key 120 key 123 \
key 65 char 97 key 90 char 90 key 53 char 53 key 37 key 39 key 45 key 46 key 32 char 32 "
[ "$keys" = "$expected" ] || fail "keys gave: $keys"
typed=$(sed -n '/^char 32$/,$p' "$OUT" | sed 1d | grep '^char ' | tr '\n' ' ')
[ "$typed" = "char 233 char 128 char 147 " ] || fail "typed text gave: $typed"
pointer=$(sed -n '/^char 32$/,$p' "$OUT" | grep -E '^(move|down|up)' | tr '\n' ' ')
[ "$pointer" = "move 10 20 down up move 0 25 move 30 40 down move -187 -139 up " ] || fail "pointer gave: $pointer"
sed -n "/^up$/,\$p" "$OUT" | grep -x close >/dev/null || fail "no close event after the pointer events"
[ "$(head -n1 "$OUT")" = "start cursor known" ] || fail "before the window: $(head -n1 "$OUT")"
echo "PASS"
