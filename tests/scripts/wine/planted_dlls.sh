#!/usr/bin/env bash
# DLLs a web page left in the Downloads folder, beside updater.exe, are never
# loaded. Stand-ins named after every DLL the program loads by name (the Win32
# layer's table: bcrypt, crypt32, oleacc, rstrtmgr) and after uxtheme.dll,
# which the system's window code loads by name once a window opens, each
# exporting the same functions and leaving a marker file when loaded
# (planted_dll.c), are put beside updater.exe in a copy of the distribution
# folder, and Wine is told to prefer a native DLL wherever it finds one
# ("name=n,b"). Then, each run traced by Wine's loader (+loaddll):
# --version; -pack -silent; -silent with a target held by another program
# (exit 4, its holders asked of the Restart Manager); a whole -silent update;
# a whole update in the window, driven through its accessibility object (so
# oleacc serves it). Every run must end as it should, no marker may appear,
# and the DLLs each run needs must have come from the system folder.
# The imported KnownDLLs (kernel32, user32, ...) get no stand-ins: told to
# prefer native, Wine takes even those from any folder, which Windows never
# does; known_dll_imports.sh checks that nothing else is imported.
# Usage: planted_dlls.sh <Windows build folder> [updater.exe to test instead]
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib/wine.bash"
source "$top/tools/install_fixture.bash"
exe=$(realpath "${2:-$build/dist/updater.exe}")
planted=$build/tests/scripts/wine/planted-dlls
probe=$build/tests/scripts/wine/screen_reader_probe.exe
hold_tool=$build/tests/windows/hold_file.exe
for tool in "$probe" "$hold_tool"; do [ -f "$tool" ] || fail "no $tool"; done
mapfile -t stand_ins < <(cd "$planted" 2>/dev/null && ls -- *.dll)
for dll in bcrypt.dll crypt32.dll oleacc.dll rstrtmgr.dll uxtheme.dll; do
  [[ " ${stand_ins[*]} " == *" $dll "* ]] || fail "no stand-in $dll in $planted"
done

start_wine
updater=/bin/true  # packed below by the Windows program itself
make_fixture "$WORK" 300 >"$WORK/fixture.log" 2>&1 || fail "could not prepare the installation"
cp -R "$build/dist/." "$work/"
cp "$exe" "$work/updater.exe"
cp "${stand_ins[@]/#/$planted/}" "$work/"
names=$(printf '%s\n' "${stand_ins[@]%.dll}" | paste -sd, -)
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$names=n,b"
runs=$WORK/runs
mkdir -p "$runs"

# check_run <run> <what it was> <DLL that must have come from the system
# folder>...: no stand-in was loaded, and the run's process (its trace in
# <run>.trace) loaded the DLLs named from the system folder.
check_run() {
  local trace=$runs/$1.trace run=$2 pid loaded markers dll
  shift 2
  markers=$(cd "$work" && ls -- *.loaded 2>/dev/null | sed 's/\.loaded$//' | paste -sd' ' -)
  [ -z "$markers" ] || fail "$run loaded the stand-ins beside updater.exe: $markers"
  pid=$(grep -m1 -E '^[0-9a-f]+:trace:loaddll:.*\\updater\.exe" at ' "$trace" | cut -d: -f1)
  [ -n "$pid" ] || fail "$run: no trace of updater.exe in $(head -c 2000 "$trace")"
  loaded=$(grep "^$pid:trace:loaddll:" "$trace" | grep -o 'Loaded L"[^"]*"' | tr 'A-Z' 'a-z')
  for dll in "$@"; do
    grep -qF "loaded l\"c:\\\\windows\\\\system32\\\\$dll\"" <<<"$loaded" ||
      fail "$run did not load $dll from the system folder: $loaded"
  done
}

# traced <run> <command...>: runs the command in the working folder with the
# loader's trace on; its exit code in $code.
traced() {
  local run=$1
  shift
  (cd "$work" && WINEDEBUG=+loaddll exec timeout 300 "$@") >"$runs/$run.out" 2>"$runs/$run.trace"
  code=$?
}

traced version wine ./updater.exe --version
[ "$code" -eq 0 ] || fail "--version: exit code $code"
[[ "$(tr -d '\r' <"$runs/version.out")" =~ ^updater\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version: $(cat "$runs/version.out")"
check_run version --version

traced pack wine ./updater.exe -pack -silent
[ "$code" -eq 0 ] || fail "-pack -silent: exit code $code"
check_run pack "-pack -silent" bcrypt.dll
write_game_key "$game" || fail "could not write the game key"

# A target held open by another program: the run waits, asks the Restart
# Manager who holds it, and stops with 4.
win_game=$(winpath "$game")
(exec timeout 200 wine "$hold_tool" "$win_game\\data\\dan.lng" 180000) >"$WORK/holder.log" 2>&1 &
holder=$!
CHILD_PIDS=$holder
wait_for_line "$WORK/holder.log" '^held' 60 || fail "the file could not be held: $(cat "$WORK/holder.log")"
traced held wine ./updater.exe -silent -log "$(winpath "$runs/held.log")"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
CHILD_PIDS=""
[ "$code" -eq 4 ] || fail "-silent with a held target: exit code $code, not 4: $(cat "$runs/held.log")"
grep -q 'failed replace: .*dan\.lng: .*in use by' "$runs/held.log" || fail "-silent with a held target: log $(cat "$runs/held.log")"
check_targets "$WORK" either || fail "-silent with a held target damaged a target"
check_run held "-silent with a held target" rstrtmgr.dll

traced silent wine ./updater.exe -silent -log "$(winpath "$runs/silent.log")"
[ "$code" -eq 0 ] || fail "-silent: exit code $code: $(cat "$runs/silent.log")"
check_targets "$WORK" new || fail "-silent: not every file was replaced"
[ "$(game_version)" = "$NEW_VERSION" ] || fail "-silent: Version '$(game_version)'"
grep -q ' verified against update.dat.sha256' "$runs/silent.log" || fail "-silent: the package was not verified"
check_run silent -silent bcrypt.dll

# press <button> [--watch <seconds>]: presses the button through the page's
# accessibility object. The window may be there a moment before its page is
# described, and the completed page a moment after the Version is recorded:
# until the probe finds the button, nothing is pressed, and it asks again.
press() {
  local i
  for i in $(seq 1 60); do
    timeout 120 wine "$probe" press "$@" >"$WORK/press.log" 2>&1
    grep -qF "pressed \"$1\"" "$WORK/press.log" && return 0
    grep -q '^refused' "$WORK/press.log" && fail "$1 refused the press: $(cat "$WORK/press.log")"
    sleep 0.5
  done
  fail "$1 was never found: $(cat "$WORK/press.log")"
}

# The window: the old installation again, the update pressed through the
# page's accessibility object as a screen reader does.
restore_old "$WORK"
write_game_key "$game" || fail "could not write the game key"
rm -f "$WORK/opened.txt"
(cd "$work" && WINEDEBUG=+loaddll exec timeout 300 wine ./updater.exe) \
  >"$runs/window.out" 2>"$runs/window.trace" &
UPDATER_PID=$!
CHILD_PIDS=$UPDATER_PID
timeout 60 xdotool search --sync --name '^Stadiora 01/02 Update$' >/dev/null 2>&1 || fail "no wizard window"
press "Next >" --watch 60
wait_for_new_version 60 || fail "the window's update did not complete (Version: '$(game_version)')"
press "Finish"
wait "$UPDATER_PID"
code=$?
CHILD_PIDS=""
[ "$code" -eq 0 ] || fail "the wizard ended with exit code $code"
check_update_done
check_run window "the window" bcrypt.dll oleacc.dll uxtheme.dll
echo "PASS (stand-ins: ${stand_ins[*]})"
