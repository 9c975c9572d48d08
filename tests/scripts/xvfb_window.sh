#!/usr/bin/env bash
# The program on the SDL backend in a real window under a private X server:
# without a display it reports on standard error and ends; with one, the
# window has the title, the 640x480 client area, the icon and the centred
# place asked for, shows exactly what was presented (also after a size
# imposed by the window system), and a close request
# from the window system ends the program with exit code 0.
set -uo pipefail
UPDATER=$(realpath "$1")
BUILD=$(realpath "$2")
TOOL="$BUILD/tests/scripts/x11_window_tool"
source "$(dirname "$0")/lib/xvfb.bash"
[ -x "$TOOL" ] || fail "helper not built: $TOOL"

# No display at all: the message goes to standard error, nothing waits, and
# the exit code tells the failure.
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY UPDATER_BACKEND=sdl timeout 30 "$UPDATER") \
  >"$WORK/nodisplay.log" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "without a display the program ended with $rc"
grep -qx "Error: Unable to open graphics" "$WORK/nodisplay.log" ||
  fail "without a display, no 'Error: Unable to open graphics' on standard error"

start_xvfb
mkdir "$WORK/run"
for font in "$BUILD"/dist/*.fnt; do [ -e "$font" ] && cp "$font" "$WORK/run/"; done
DUMP="$WORK/presented.ppm"
(cd "$WORK/run" && UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$DUMP" exec timeout 60 "$UPDATER") \
  >"$WORK/updater.log" 2>&1 &
UPDATER_PID=$!
CHILD_PIDS=$UPDATER_PID

id=$(wizard_window) || fail "no window titled 'Stadiora 01/02 Update'"
geometry=$(timeout 10 xwininfo -id "$id")
grep -q "Width: 640$" <<<"$geometry" || fail "client width is not 640: $geometry"
grep -q "Height: 480$" <<<"$geometry" || fail "client height is not 480: $geometry"
# No window manager: the usable area is the whole 1024x768 screen.
grep -q "Absolute upper-left X:  192$" <<<"$geometry" || fail "window not centred: $geometry"
grep -q "Absolute upper-left Y:  144$" <<<"$geometry" || fail "window not centred: $geometry"
timeout 10 xprop -id "$id" _NET_WM_ICON | grep "Icon (32 x 32)" >/dev/null || fail "no 32x32 window icon"

wait_for_line "$DUMP" "" 20 || fail "nothing was presented"
screenshot_matches "$TOOL" "$id" "$DUMP" || fail "the window does not show what was presented"

# A size the window system imposes (there is no window manager to refuse
# it) gets a back buffer of that size and a page laid out anew for it.
timeout 10 xdotool windowsize "$id" 600 400 || fail "could not resize the window"
for _ in $(seq 1 50); do
  [ "$(head -c 15 "$DUMP" | tr '\n' ' ')" = "P6 600 400 255 " ] && break
  sleep 0.1
done
[ "$(head -c 15 "$DUMP" | tr '\n' ' ')" = "P6 600 400 255 " ] || fail "no 600x400 image presented after the resize"
screenshot_matches "$TOOL" "$id" "$DUMP" || fail "after the resize the window does not show what was presented"
# The background gradient now spans 400 rows: the last one is blue
# 31 - (23 * 399) / 400 = 9 (it would be 12 in a cut-off 480-row picture).
read -r r g b < <(od -An -tu1 -j $((15 + (399 * 600 + 1) * 3)) -N 3 "$DUMP")
[ "$((r >> 3)) $((g >> 3)) $((b >> 3))" = "0 0 9" ] || fail "the page was not drawn for 600x400"

timeout 10 "$TOOL" close "$id" || fail "could not send the close request"
wait "$UPDATER_PID"
rc=$?
CHILD_PIDS=""
[ "$rc" -ne 124 ] || fail "the program did not end after the close request"
[ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
echo "PASS"
