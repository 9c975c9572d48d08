# Clicks a running wizard window through a whole update with xdotool, the way
# a user would, saving a screenshot of each page it passes. Every step waits
# for what the program has presented (the image it writes to
# UPDATER_PRESENT_DUMP at each present) or for the registry, never for a fixed
# time. Source it; needs DISPLAY, xdotool and ImageMagick's import.

# The cell height of a .fnt file (its first 32-bit value).
fnt_height() { od -An -tu4 -N4 "$1" | tr -d ' '; }

# Where the wizard lays out a 640 x 480 page, from the fonts it uses: the
# right-hand panel button ("Next >" on the ready page, "Finish" on the
# completed page) and the progress bar's well.
page_geometry() {  # <folder with the fonts>
  local f2 f5 w=640 h=480 t pw p px py
  f2=$(fnt_height "$1/arial_14.fnt")
  f5=$(fnt_height "$1/trade_cond_24_bold.fnt")
  t=$((f5 + f2)); pw=$((2 * w / 3)); p=$((2 * (h - t) / 3))
  px=$(((w - pw) / 2)); py=$(((h - p) / 2))
  BUTTON_X=$((px + pw - 90)); BUTTON_Y=$((py + p - 20))
  BAR_X=$((px + 10)); BAR_Y=$(((h - t) / 2 + 10)); BAR_WIDTH=$((pw - 20))
}

# Colours as the presented image shows them, 5 bits a channel.
FACE="25 25 25"      # button face
LIGHT="31 31 31"     # top-left edge of a raised button
SHADOW="8 8 8"       # top-left edge of a sunken button
BAR="0 0 31"         # progress bar

# One pixel of the presented image (binary PPM), 5 bits a channel: "r g b".
presented_pixel() {  # <dump> <x> <y>
  local width header r g b
  header=$(head -n 3 "$1" 2>/dev/null) || return 1
  read -r width _ <<<"$(sed -n 2p <<<"$header")"
  [ -n "$width" ] || return 1
  read -r r g b < <(od -An -tu1 -j $((${#header} + 1 + ($3 * width + $2) * 3)) -N 3 "$1" 2>/dev/null) || return 1
  echo "$((r >> 3)) $((g >> 3)) $((b >> 3))"
}

# Waits until every "x y colour" condition holds in the presented image:
# wait_presented <dump> <seconds> <x> <y> <colour> [<x> <y> <colour>]...
# A colour "!c" means any colour but c.
wait_presented() {
  local dump=$1 tries=$(($2 * 100 > 0 ? $2 * 100 : 1)) i j ok
  shift 2
  local conditions=("$@")
  for ((i = 0; i < tries; i++)); do
    ok=1
    for ((j = 0; j < ${#conditions[@]}; j += 3)); do
      local want=${conditions[j + 2]} got
      got=$(presented_pixel "$dump" "${conditions[j]}" "${conditions[j + 1]}") || { ok=0; break; }
      if [ "${want:0:1}" = "!" ]; then [ "$got" != "${want:1}" ] || { ok=0; break; }
      else [ "$got" = "$want" ] || { ok=0; break; }; fi
    done
    ((ok)) && return 0
    ((i + 1 < tries)) && sleep 0.01
  done
  return 1
}

# Press, wait until the button is drawn sunken (the wizard has seen the
# press), release.
click_button() {  # <window> <dump> <button x> <button y>
  xdotool mousemove --window "$1" $(($3 + 40)) $(($4 + 10))
  xdotool mousedown 1
  wait_presented "$2" 20 "$3" "$4" "$SHADOW" || { echo "the button was not pressed" >&2; return 1; }
  xdotool mouseup 1
}

screenshot() {  # <window> <png>
  import -window "$1" "$2" 2>/dev/null
}

# Runs the whole update in the wizard window: the ready page, click "Next >",
# the progress page with the bar part-way, the completed page (seen through
# the registry value the last step writes and the "Finish" button), click
# "Finish". Screenshots go to <shots>. The program (its process id) is
# stopped for a moment while the progress page is photographed, so the bar
# is caught part-way however fast the update runs.
click_through_update() {  # <window> <fonts folder> <registry file> <shots> <dump>
  local window=$1 fonts=$2 regfile=$3 shots=$4 dump=$5 pid i caught=0
  page_geometry "$fonts"
  pid=$(xdotool getwindowpid "$window") || { echo "the window has no process id" >&2; return 1; }
  mkdir -p "$shots"
  wait_presented "$dump" 20 $((BUTTON_X + 4)) $((BUTTON_Y + 4)) "$FACE" "$BUTTON_X" "$BUTTON_Y" "$LIGHT" ||
    { echo "the ready page was not shown" >&2; return 1; }
  screenshot "$window" "$shots/1-ready.png"

  xdotool mousemove --window "$window" $((BUTTON_X + 40)) $((BUTTON_Y + 10))
  xdotool mousedown 1
  wait_presented "$dump" 20 "$BUTTON_X" "$BUTTON_Y" "$SHADOW" || { echo "\"Next >\" was not pressed" >&2; return 1; }
  # From the release on, the program runs in short slices, and each slice's
  # result is looked at while it is stopped, until the bar is half-way or more.
  kill -STOP "$pid"
  xdotool mouseup 1
  for ((i = 0; i < 3000; i++)); do
    if wait_presented "$dump" 0 $((BAR_X + BAR_WIDTH / 2)) "$BAR_Y" "$BAR" \
      $((BAR_X + BAR_WIDTH - 1)) "$BAR_Y" "!$BAR" 2>/dev/null; then
      caught=1
      break
    fi
    grep -q '^Version=Version 3.9.68' "$regfile" 2>/dev/null && break
    kill -CONT "$pid"
    sleep 0.005
    kill -STOP "$pid"
  done
  if ((caught)); then screenshot "$window" "$shots/2-updating.png"; fi
  kill -CONT "$pid"
  ((caught)) || { echo "the progress bar was never seen part-way" >&2; return 1; }

  for i in $(seq 1 600); do
    grep -q '^Version=Version 3.9.68' "$regfile" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^Version=Version 3.9.68' "$regfile" || { echo "the update did not complete" >&2; return 1; }
  wait_presented "$dump" 20 $((BUTTON_X + 4)) $((BUTTON_Y + 4)) "$FACE" "$BUTTON_X" "$BUTTON_Y" "$LIGHT" ||
    { echo "the completed page was not shown" >&2; return 1; }
  screenshot "$window" "$shots/3-completed.png"
  click_button "$window" "$dump" "$BUTTON_X" "$BUTTON_Y"
}
