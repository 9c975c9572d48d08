# Shared by the real-window tests of the Windows build: a private X server
# (tests/scripts/lib/xvfb.bash), a Wine prefix of these tests' own under the
# build folder, kept between runs (its first boot takes about 20 s), and one
# wineserver kept running for the whole test so each program starts in under
# a second. Source it after setting build (the Windows build folder), then
# call start_wine.

top=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../../..")
source "$top/tests/scripts/lib/xvfb.bash"

export WINEPREFIX=$build/wine-window-tests
# No add-on installers on the first boot; Wine's own messages are noise here.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
unset WINEARCH
GAME_KEY='HKLM\Software\Quillmoor Ltd\Stadiora 01-02'
NEW_VERSION='Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)'

wine_cleanup() {
  # The wineserver and every program still running in the tests' prefix.
  [ -n "${WINE_STARTED:-}" ] && timeout 20 wineserver -k 2>/dev/null
  cleanup
}
trap wine_cleanup EXIT

start_wine() {
  command -v wine >/dev/null || fail "wine is not installed"
  start_xvfb
  mkdir -p "$WINEPREFIX"
  WINE_STARTED=1
  wineserver -p
  # The first program in a new prefix makes it (about 20 s).
  local fresh=
  [ -f "$WINEPREFIX/system.reg" ] || fresh=1
  timeout 120 wine reg query 'HKCU\Software\Wine' >"$WORK/wineboot.log" 2>&1 ||
    fail "the Wine prefix did not start"
  if [ -n "$fresh" ]; then
    # The desktop started by a prefix's first boot offers no shell windows
    # (the desktop's shell is not found); one started later does.
    timeout 20 wineserver -k 2>/dev/null
    timeout 20 wineserver -w 2>/dev/null
    wineserver -p
    timeout 120 wine reg query 'HKCU\Software\Wine' >>"$WORK/wineboot.log" 2>&1 ||
      fail "the Wine prefix did not start again"
  fi
  # Without a window manager Wine draws the frames itself; closing a window
  # it leaves to a manager takes about 2 s.
  wine_reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
  # The shell opens .txt files with the probe, which records the path.
  local recorder opened
  recorder=$(winpath "$build/tests/scripts/wine/win32_backend_probe.exe")
  opened=$(winpath "$WORK/opened.txt")
  wine_reg add 'HKCR\.txt' /ve /d txtfile /f
  wine_reg add 'HKCR\txtfile\shell\open\command' /ve /d "\"$recorder\" --record \"$opened\" \"%1\"" /f
  wine_reg delete 'HKLM\Software\Quillmoor Ltd' /f >/dev/null 2>&1 || true
}

wine_reg() { timeout 60 wine reg "$@" >>"$WORK/reg.log" 2>&1; }

# The Windows form of a path (Wine's drive Z: is the root folder).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The game key pointing at a folder, with an old version.
write_game_key() {  # <game folder>
  wine_reg add "$GAME_KEY" /v Location /t REG_SZ /d "$(winpath "$1")" /f &&
    wine_reg add "$GAME_KEY" /v Version /t REG_SZ /d 'Version 3.69' /f
}

# The Version value as reg.exe shows it (empty when there is none).
game_version() {
  timeout 60 wine reg query "$GAME_KEY" /v Version 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Version *REG_SZ *//p'
}

# Wine's own frame around the client area (left and top), from the size of
# the X window and the client size.
client_origin() {  # <window> -> "x y"
  local width height
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  width=$WIDTH height=$HEIGHT
  echo "$(((width - 640) / 2)) $((height - 480 - (width - 640) / 2))"
}

# Starts updater.exe in a folder; sets UPDATER_PID and WINDOW.
start_updater() {  # <folder> <log>
  (cd "$1" && exec timeout 300 wine ./updater.exe) >"$2" 2>&1 &
  UPDATER_PID=$!
  CHILD_PIDS="$UPDATER_PID"
  WINDOW=$(timeout 60 xdotool search --sync --name '^Stadiora 01/02 Update$' 2>/dev/null | head -n1)
  [ -n "$WINDOW" ] || fail "no wizard window"
}

# Press, a short pause, release: the wizard looks at its buttons once a
# frame, and the window backend writes no image of what it presents to wait
# for (as tools/click_through.bash does on Linux).
click_at() {  # <window> <x> <y>
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
}

# Clicks the panel's right-hand button ("Next >", "Finish") of the window,
# placed by page_geometry of tools/click_through.bash.
click_panel_button() {  # <window> <fonts folder>
  local ox oy
  page_geometry "$2"
  read -r ox oy < <(client_origin "$1")
  click_at "$1" $((BUTTON_X + 40 + ox)) $((BUTTON_Y + 10 + oy))
}

# Waits until the registry holds the new version (the run's last step).
wait_for_new_version() {  # <seconds>
  local i
  for i in $(seq 1 "$1"); do
    [ "$(game_version)" = "$NEW_VERSION" ] && return 0
    sleep 1
  done
  return 1
}

# The whole update is done: every file new, the new version in the registry
# and the readme asked to open (the opener writes its path to opened.txt).
check_update_done() {
  check_targets "$WORK" new || fail "not every file was replaced"
  local version opened i
  version=$(game_version)
  [ "$version" = "$NEW_VERSION" ] || fail "reg query shows Version '$version'"
  for i in $(seq 1 100); do [ -s "$WORK/opened.txt" ] && break; sleep 0.1; done
  opened=$(tr -d '\r' <"$WORK/opened.txt" 2>/dev/null)
  [ "${opened//\\//}" = "Z:$game/readme.txt" ] || fail "the readme was not opened: '$opened'"
}
