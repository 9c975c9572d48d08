#!/usr/bin/env bash
# The window under a real window manager (openbox) in a private X server: the
# whole frame, as the window manager reports it, is centred on the screen;
# on a screen too small for it the client area gives way so that the frame
# fits, and the page is drawn at that size.
set -uo pipefail
UPDATER=$(realpath "$1")
BUILD=$(realpath "$2")
source "$(dirname "$0")/lib/xvfb.bash"
command -v openbox >/dev/null || fail "openbox is not installed"
for font in "$BUILD"/dist/*.fnt; do [ -e "$font" ] && cp "$font" "$WORK/"; done

# Numbers from a window's xwininfo: value <xwininfo output> <field>.
value() { echo "$1" | sed -n "s/^ *$2: *\(-\?[0-9]*\)\$/\1/p"; }

# Runs the program under openbox on a screen of the given size and checks the
# frame against the screen: check_screen <width> <height>.
check_screen() {
  local screen_w=$1 screen_h=$2
  start_xvfb "${screen_w}x${screen_h}"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  CHILD_PIDS="$WM_PID"
  local i
  for i in $(seq 1 100); do
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep "window id" >/dev/null && break
    sleep 0.1
  done
  timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK | grep "window id" >/dev/null || fail "openbox did not start"

  local dump="$WORK/presented-$screen_w.ppm"
  (cd "$WORK" && UPDATER_BACKEND=sdl UPDATER_PRESENT_DUMP="$dump" exec timeout 60 "$UPDATER") \
    >"$WORK/updater.log" 2>&1 &
  UPDATER_PID=$!
  CHILD_PIDS="$UPDATER_PID $WM_PID"
  local id
  id=$(wizard_window) || fail "no window titled 'Stadiora 01/02 Update'"

  # The frame the window manager reports: left, right, top, bottom.
  local extents=""
  for i in $(seq 1 100); do
    extents=$(timeout 5 xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')
    [ -n "$extents" ] && break
    sleep 0.1
  done
  [ -n "$extents" ] || fail "openbox reported no frame extents"
  local left right top bottom
  IFS=', ' read -r left right top bottom <<<"$extents"
  [ "$((left + right + top + bottom))" -gt 0 ] || fail "openbox reported an empty frame: $extents"

  # The client area the frame leaves on this screen, and the frame's corner
  # when it is centred; wait until the window is there (it is placed again
  # once the frame is known).
  local want_w=$((screen_w - left - right < 640 ? screen_w - left - right : 640))
  local want_h=$((screen_h - top - bottom < 480 ? screen_h - top - bottom : 480))
  local want_x=$(((screen_w - want_w - left - right) / 2 + left))
  local want_y=$(((screen_h - want_h - top - bottom) / 2 + top))
  local geometry=""
  for i in $(seq 1 100); do
    geometry=$(timeout 5 xwininfo -id "$id")
    [ "$(value "$geometry" "Absolute upper-left X") $(value "$geometry" "Absolute upper-left Y")" = "$want_x $want_y" ] &&
      [ "$(value "$geometry" Width) $(value "$geometry" Height)" = "$want_w $want_h" ] && break
    sleep 0.1
  done
  local got="client $(value "$geometry" Width)x$(value "$geometry" Height) at $(value "$geometry" "Absolute upper-left X"),$(value "$geometry" "Absolute upper-left Y")"
  [ "$got" = "client ${want_w}x${want_h} at $want_x,$want_y" ] ||
    fail "on ${screen_w}x${screen_h} with frame $extents: $got, wanted client ${want_w}x${want_h} at $want_x,$want_y"

  # The page is drawn for the client area the window really has.
  for i in $(seq 1 100); do
    [ "$(head -c 20 "$dump" 2>/dev/null | head -n2 | tr '\n' ' ')" = "P6 $want_w $want_h " ] && break
    sleep 0.1
  done
  [ "$(head -c 20 "$dump" 2>/dev/null | head -n2 | tr '\n' ' ')" = "P6 $want_w $want_h " ] ||
    fail "no ${want_w}x${want_h} page presented"

  timeout 10 "$BUILD/tests/scripts/x11_window_tool" close "$id" || fail "could not send the close request"
  wait "$UPDATER_PID"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
  kill "$WM_PID" 2>/dev/null
  wait "$WM_PID" 2>/dev/null
  CHILD_PIDS=""
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  echo "${screen_w}x${screen_h}: frame $extents, $got"
}

check_screen 1024 768
check_screen 600 400
echo "PASS"
