# Clicks a running wizard window through a whole update with xdotool, the way
# a user would, saving a screenshot of each page it passes. Source it; needs
# DISPLAY, xdotool and ImageMagick's import.

# The cell height of a .fnt file (its first 32-bit value).
fnt_height() { od -An -tu4 -N4 "$1" | tr -d ' '; }

# The centre of the right-hand panel button ("Next >" on the ready page,
# "Finish" on the completed page) of a 640 x 480 window, from the fonts the
# wizard lays its pages out with.
panel_button_centre() {  # <folder with the fonts>
  local f2 f5 w=640 h=480 t pw p px py by
  f2=$(fnt_height "$1/arial_14.fnt")
  f5=$(fnt_height "$1/trade_cond_24_bold.fnt")
  t=$((f5 + f2)); pw=$((2 * w / 3)); p=$((2 * (h - t) / 3))
  px=$(((w - pw) / 2)); py=$(((h - p) / 2)); by=$((py + p - 20))
  echo "$((px + pw - 90 + 40)) $((by + 10))"
}

# Press, a short pause, release: the wizard polls its buttons once a frame.
click_at() {  # <window> <x> <y>
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
}

screenshot() {  # <window> <png>
  import -window "$1" "$2" 2>/dev/null
}

# Runs the whole update in the wizard window: ready page, click "Next >",
# the progress page, the completed page (seen through the registry value the
# last step writes), click "Finish". Screenshots go to <shots>.
click_through_update() {  # <window> <fonts folder> <registry file> <shots>
  local window=$1 fonts=$2 regfile=$3 shots=$4 x y i
  read -r x y < <(panel_button_centre "$fonts")
  mkdir -p "$shots"
  sleep 0.5
  screenshot "$window" "$shots/1-ready.png"
  click_at "$window" "$x" "$y"
  sleep 0.2
  screenshot "$window" "$shots/2-updating.png"
  for i in $(seq 1 600); do
    grep -q '^Version=Version 3.9.68' "$regfile" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^Version=Version 3.9.68' "$regfile" || { echo "the update did not complete" >&2; return 1; }
  sleep 0.5
  screenshot "$window" "$shots/3-completed.png"
  click_at "$window" "$x" "$y"
}
