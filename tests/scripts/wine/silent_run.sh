#!/usr/bin/env bash
# The Windows build without a window, under Wine on a private X server:
# "updater.exe -pack -silent" packs with no box, its checksum file beside the
# package; a package with one byte changed is refused (exit 3, nothing
# touched); "updater.exe -silent" updates the installation while no new
# top-level window exists, exits 0, with every file new, the package
# verified, the key's Version recorded and its log written; and
# "start /wait" in cmd returns the exit codes (1 for an unknown option, 2
# with no key); without -log the program's own log in %LOCALAPPDATA% holds
# the failed run, and the failure's line names it; --help and --version
# print and exit 0. The window watch is shown to see windows: the "Setup" box of
# a -pack without -silent is found by it.
# Usage: silent_run.sh <Windows build folder>
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib/wine.bash"
source "$top/tools/install_fixture.bash"
source "$top/tools/click_through.bash"

start_wine
updater=/bin/true  # the package is made below, by the Windows program
make_fixture "$WORK" 1200 >"$WORK/fixture.log" 2>&1 || fail "could not prepare the installation"
cp "$build/dist/updater.exe" "$work/"

# The top-level windows shown now (Wine keeps one of its own).
visible_windows() { xdotool search --onlyvisible --maxdepth 1 --name '.*' 2>/dev/null | sort; }

# watch_run <log> <command...>: runs the command in the working folder and
# records in $new_windows every top-level window that appeared while it ran;
# its exit code in $code.
watch_run() {
  local log=$1 before now
  shift
  before=$(visible_windows)
  (cd "$work" && exec timeout 300 "$@") >"$WORK/$log.out" 2>"$WORK/$log.err" &
  local pid=$!
  CHILD_PIDS=$pid
  new_windows=""
  while kill -0 "$pid" 2>/dev/null; do
    now=$(comm -13 <(echo "$before") <(visible_windows))
    [ -n "$now" ] && new_windows=$(printf '%s\n%s' "$new_windows" "$now" | sort -u | sed '/^$/d')
    sleep 0.05
  done
  wait "$pid"
  code=$?
  CHILD_PIDS=""
}

# What the program wrote to standard error, without Wine's own notes.
program_errors() { grep -v '^wine: ' "$WORK/$1.err" || true; }

# The watch sees windows: a -pack without -silent (and without its files)
# shows its "Setup" box, which is found.
mkdir -p "$WORK/empty"
before=$(visible_windows)
(cd "$WORK/empty" && exec timeout 120 wine "$work/updater.exe" -pack) >"$WORK/box.log" 2>&1 &
CHILD_PIDS=$!
box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Setup$' 2>/dev/null | head -n1)
[ -n "$box" ] || fail "no box after -pack without -silent"
[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ] || fail "the window watch does not see the box"
# Seen is all this needs: the box is not answered but its program ended.
kill "$CHILD_PIDS" 2>/dev/null
wait "$CHILD_PIDS"
CHILD_PIDS=""

# -pack -silent: no box, the exit code alone.
watch_run pack wine ./updater.exe -pack -silent
[ "$code" -eq 0 ] || fail "-pack -silent exited with $code: $(program_errors pack)"
[ -z "$new_windows" ] || fail "-pack -silent showed a window: $new_windows"
[ -z "$(cat "$WORK/pack.out")$(program_errors pack)" ] || fail "-pack -silent said: $(cat "$WORK/pack.out") $(program_errors pack)"
expected=184
for rel in "${INSTALL_FILES[@]}"; do expected=$((expected + $(stat -c %s "$work/${rel##*/}"))); done
[ "$(stat -c %s "$work/update.dat")" -eq "$expected" ] || fail "-pack -silent made a package of another size"

[ "$(cat "$work/update.dat.sha256")" = "$(cd "$work" && sha256sum update.dat)" ] ||
  fail "-pack -silent: checksum file $(cat "$work/update.dat.sha256")"

# A package with one byte changed in an image, beside its checksum file:
# refused before any file is touched, exit 3.
write_game_key "$game" || fail "could not write the game key"
cp "$work/update.dat" "$WORK/update.dat.whole"
at=$((184 + 700000))
byte=$(od -An -tu1 -j "$at" -N1 "$work/update.dat" | tr -d ' ')
printf "\\x$(printf %02x $(((byte + 1) % 256)))" | dd of="$work/update.dat" bs=1 seek="$at" conv=notrunc status=none
watch_run damaged wine ./updater.exe -silent -log "$(winpath "$WORK/damaged.log")"
[ "$code" -eq 3 ] || fail "a changed package: exit code $code, not 3: $(cat "$WORK/damaged.out" "$WORK/damaged.err") log: $(cat "$WORK/damaged.log" 2>/dev/null)"
cmp -s <(cd "$game" && sha1sum "${INSTALL_FILES[@]/#\//}") "$WORK/sums.old" || fail "a changed package: a target was changed"
grep -q ' failed verify the package: update.dat: the package does not match its checksum file update.dat.sha256 ' "$WORK/damaged.log" ||
  fail "a changed package: log $(cat "$WORK/damaged.log")"
[ "$(game_version)" = "Version 3.69" ] || fail "a changed package: Version changed"
cp "$WORK/update.dat.whole" "$work/update.dat"

# The update with no window.
watch_run update wine ./updater.exe -silent -log "$(winpath "$WORK/update.log")"
[ "$code" -eq 0 ] || fail "updater.exe -silent exited with $code: $(program_errors update)"
[ -z "$new_windows" ] || fail "updater.exe -silent showed a window: $new_windows"
[ -z "$(program_errors update)" ] || fail "updater.exe -silent said on standard error: $(program_errors update)"
out=$(tr -d '\r' <"$WORK/update.out")
[ "$out" = "updated $(winpath "$game"): 46 files, $NEW_VERSION recorded" ] || fail "standard output: $out"
check_targets "$WORK" new || fail "not every file was replaced"
version=$(game_version)
[ "$version" = "$NEW_VERSION" ] || fail "reg query shows Version '$version'"
log=$WORK/update.log
grep -qE ' start updater [0-9.]+ on Windows [0-9.]+ ' "$log" || fail "log: start line: $(head -n1 "$log")"
grep -qF ' registry-key HKEY_LOCAL_MACHINE\Software\Quillmoor Ltd\Stadiora 01-02 (64-bit view)' "$log" ||
  fail "log: the key and its view"
[ "$(grep -c ' replaced ' "$log")" -eq 46 ] || fail "log: not 46 entries replaced"
grep -q ' package update.dat [0-9]* bytes, 46 images of [0-9]* bytes: complete, verified against update.dat.sha256' "$log" ||
  fail "log: the package was not verified"
[ "$(tail -n1 "$log" | cut -d' ' -f2-)" = "exit 0" ] || fail "log: last line $(tail -n1 "$log")"

# cmd's "start /wait" hands the exit code on.
(cd "$work" && timeout 120 wine cmd /c 'start /wait updater.exe -silent -verbose') >"$WORK/cmd.log" 2>&1
code=$?
[ "$code" -eq 1 ] || fail "start /wait with an unknown option: exit code $code"
wine_reg delete 'HKLM\Software\Quillmoor Ltd' /f
(cd "$work" && timeout 120 wine cmd /c 'start /wait updater.exe -silent') >"$WORK/cmd.log" 2>&1
code=$?
[ "$code" -eq 2 ] || fail "start /wait with no key: exit code $code"
check_targets "$WORK" new || fail "a run with no key changed the files"

# Without -log the run writes the program's own log in the user's local
# application data; the failure's line names it.
local_data=$(timeout 60 wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
[ -n "$local_data" ] && [ "$local_data" != "%LOCALAPPDATA%" ] || fail "no LOCALAPPDATA"
own_log_win="$local_data\Stadiora 01-02 Update\updater.log"
own_log=$(timeout 60 winepath -u "$own_log_win" 2>/dev/null)
[ -n "$own_log" ] || fail "winepath gave no path for $own_log_win"
rm -f "$own_log"
watch_run nokey wine ./updater.exe -silent
[ "$code" -eq 2 ] || fail "-silent with no key: exit code $code"
said=$(program_errors nokey | tr -d '\r')
[[ "$said" == "updater: no installation found: "*" (log: $own_log_win)" ]] ||
  fail "-silent with no key said: $said"
[ -f "$own_log" ] || fail "no log at $own_log"
grep -qE ' command-line [^ ]*updater\.exe" -silent$| command-line [^ ]*updater\.exe -silent$' "$own_log" ||
  fail "own log: command line: $(cat "$own_log")"
grep -q ' failed ' "$own_log" || fail "own log: no failure line: $(cat "$own_log")"
[ "$(tail -n1 "$own_log" | tr -d '\r' | cut -d' ' -f2-)" = "exit 2" ] || fail "own log: last line $(tail -n1 "$own_log")"

# --help and --version: to standard output, exit 0, no window; the usage
# names the log's place.
watch_run help wine ./updater.exe --help
[ "$code" -eq 0 ] || fail "--help: exit code $code"
[ -z "$new_windows" ] || fail "--help with an output showed a window"
tr -d '\r' <"$WORK/help.out" | grep -q '^Usage: updater \[-silent\] \[-log FILE\] \[-pack\]$' ||
  fail "--help: $(cat "$WORK/help.out")"
tr -d '\r' <"$WORK/help.out" | grep -qxF "  $own_log_win" || fail "--help does not name $own_log_win"
watch_run version wine ./updater.exe --version
[ "$code" -eq 0 ] || fail "--version: exit code $code"
[[ "$(tr -d '\r' <"$WORK/version.out")" =~ ^updater\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version: $(cat "$WORK/version.out")"
watch_run question wine ./updater.exe '/?'
[ "$code" -eq 0 ] || fail "/?: exit code $code"
cmp -s "$WORK/help.out" "$WORK/question.out" || fail "/? and --help differ"
echo "PASS"
