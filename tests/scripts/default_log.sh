#!/usr/bin/env bash
# The program's own log and its command line as people expect: a wizard
# that cannot open its window for want of its fonts writes the failure to
# the log in $XDG_STATE_HOME before anything is shown; --help, -h and /?
# print the usage naming that log, --version the version, all exiting 0
# with nothing else done; a state folder that cannot be made changes nothing.
set -uo pipefail
updater=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'
export XDG_STATE_HOME=$WORK/state
own_log=$XDG_STATE_HOME/updater/updater.log
mkdir "$WORK/folder"

# run ARGS...: the program in a folder with no fonts, on the headless
# backend; exit code in $code, standard output and error in $out, $err.
run() {
  (cd "$WORK/folder" && env -u DISPLAY UPDATER_BACKEND=headless \
     UPDATER_HEADLESS_SCRIPT='frames 2; close' timeout 60 "$updater" "$@") \
    >"$WORK/out" 2>"$WORK/err"
  code=$?
  out=$(cat "$WORK/out") err=$(cat "$WORK/err")
}

# ---- the wizard without its fonts: the box, exit 1, and the log says why
run
[ "$code" -eq 1 ] || fail "no fonts: exit code $code, not 1 ($err)"
[ -f "$own_log" ] || fail "no fonts: no log at $own_log"
[ "$(stat -c %a "$XDG_STATE_HOME/updater")" = 700 ] || fail "the log's folder is not the user's alone"
grep -qE "^$TIME failed load font: $WORK/folder/arial_narrow_10\.fnt: error 2: No such file or directory$" "$own_log" ||
  fail "no fonts: no failure line: $(cat "$own_log")"
[ "$(tail -n1 "$own_log" | sed -E "s/^$TIME //")" = "exit 1" ] || fail "no fonts: last line $(tail -n1 "$own_log")"
grep -vE "^$TIME [a-z-]+( |$)" "$own_log" && fail "no fonts: a log line out of form"
lines=$(wc -l <"$own_log")

# ---- the usage and the version: exit 0, on standard output, nothing else
for option in --help -h '/?'; do
  run -silent "$option"
  [ "$code" -eq 0 ] || fail "$option: exit code $code"
  [ -z "$err" ] || fail "$option: standard error: $err"
  grep -q '^Usage: updater \[-silent\] \[-log FILE\] \[-pack\]$' "$WORK/out" || fail "$option: $out"
  grep -qxF "  $own_log" "$WORK/out" || fail "$option: the log's place is not named: $out"
  for code_line in '  0  updated' '  1  anything else' '  2  no installation found' \
                   '  3  the package is missing' '  4  a target cannot be written'; do
    grep -q "^$code_line" "$WORK/out" || fail "$option: no exit code line '$code_line'"
  done
done
run --version
[ "$code" -eq 0 ] && [ -z "$err" ] || fail "--version: exit code $code, $err"
[[ "$out" =~ ^updater\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: '$out'"
[ "$(wc -l <"$own_log")" -eq "$lines" ] || fail "--help or --version wrote to the log"

# ---- a state folder that cannot be made: the run is as it was, no log
echo "a file" >"$WORK/blocked"
XDG_STATE_HOME=$WORK/blocked run -silent -pack
[ "$code" -eq 1 ] || fail "blocked state folder: exit code $code, not 1"
grep -q "^updater: packing failed: [^ ]*: No such file or directory$" "$WORK/err" ||
  fail "blocked state folder: standard error: $err"
XDG_STATE_HOME=$WORK/blocked run --help
grep -qxF "  $WORK/blocked/updater/updater.log" "$WORK/out" || fail "--help with a blocked folder: $out"
echo "default log: ok"
