#!/usr/bin/env bash
# "updater -silent" with what it reads and writes not being plain files or
# not being read: standard output and the log into pipes nobody reads (the
# run completes with its own exit code, the failed write said once), FIFOs
# and devices as the log, the key file and the executable (never waited on,
# never read without end), a key file that is a symbolic link (written
# through), and control characters in a path (the report stays one line).
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
source "$top/tools/install_fixture.bash"

WORK=$(mktemp -d)
READER_PIDS=""
cleanup() {
  local pid
  for pid in $READER_PIDS; do kill "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Files of 4 MiB: a run lasts long enough for a reader to leave in its middle.
make_fixture "$WORK" 4096 >/dev/null || fail "could not prepare the installation"
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
cp "$regfile" "$WORK/key.old"
NEW_VERSION='Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)'
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'

fresh() {
  restore_old "$WORK"
  rm -f "$regfile"
  cp "$WORK/key.old" "$regfile"
  rm -f "$WORK"/*.log "$WORK/err" "$WORK/out"
}

# updated WHAT: every file new, Version recorded, no copy left.
updated() {
  check_targets "$WORK" new >/dev/null || fail "$1: not every file was replaced"
  grep -qxF "Version=$NEW_VERSION" "$regfile" || fail "$1: the key holds $(cat "$regfile")"
  [ -z "$(find "$game" -name '.*.updating-*')" ] || fail "$1: a copy was left"
}

# untouched WHAT: every target and the key as they were.
untouched() {
  cmp -s <(cd "$game" && sha1sum "${INSTALL_FILES[@]/#\//}") "$WORK/sums.old" ||
    fail "$1: a target was changed"
  cmp -s "$regfile" "$WORK/key.old" || fail "$1: the key was changed"
}

# err_is WHAT REGEX: standard error is exactly one line, matching.
err_is() {
  [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "$1: standard error is not one line: $(cat "$WORK/err")"
  grep -qE "$2" "$WORK/err" || fail "$1: standard error: $(cat "$WORK/err")"
}

# A pipe (a FIFO) whose reader has come and gone: writing to it fails with
# EPIPE, every time, whatever the timing. Opens it for writing on fd 7.
open_unread_pipe() {
  rm -f "$WORK/pipe"
  mkfifo "$WORK/pipe"
  (exec 0<"$WORK/pipe") &
  local reader=$!
  exec 7>"$WORK/pipe"
  wait "$reader"
}

# ---- standard output into a pipe nobody reads ("updater -silent | true"):
# once killed by SIGPIPE (141) after the update; now the update's own code,
# the failed write said once on standard error
fresh
open_unread_pipe
(cd "$work" && exec timeout 120 "$updater" -silent) >&7 2>"$WORK/err"
code=$?
exec 7>&-
[ "$code" -eq 0 ] || fail "output unread: exit code $code, not 0 ($(cat "$WORK/err"))"
err_is "output unread" "^updater: standard output cannot be written \(Broken pipe\); the run goes on$"
updated "output unread"

# ... and "-log /dev/stdout" there: the log (a FIFO without a reader) is
# passed over with its one line, the output's failure with its own
fresh
open_unread_pipe
(cd "$work" && exec timeout 120 "$updater" -silent -log /dev/stdout) >&7 2>"$WORK/err"
code=$?
exec 7>&-
[ "$code" -eq 0 ] || fail "log to unread output: exit code $code ($(cat "$WORK/err"))"
grep -qxF "updater: the log /dev/stdout cannot be written (a FIFO that nobody reads); the run goes on without it" "$WORK/err" ||
  fail "log to unread output: standard error: $(cat "$WORK/err")"
[ "$(wc -l <"$WORK/err")" -eq 2 ] || fail "log to unread output: standard error: $(cat "$WORK/err")"
updated "log to unread output"

# ---- "updater -silent -log /dev/stdout | head -n 20": the reader leaves in
# the middle of the run (once the run died there, after a dozen files, with
# nothing said)
fresh
(cd "$work" && timeout 120 "$updater" -silent -log /dev/stdout 2>"$WORK/err" | head -n 20 >"$WORK/head")
code=${PIPESTATUS[0]}
[ "$code" -eq 0 ] || fail "log into head: exit code $code, not 0 ($(cat "$WORK/err"))"
[ "$(wc -l <"$WORK/head")" -eq 20 ] || fail "log into head: head read $(wc -l <"$WORK/head") lines"
# The log and the result line share the pipe: each failed once, each said once.
[ "$(cat "$WORK/err")" = "updater: the log file cannot be written (Broken pipe); the run goes on without it
updater: standard output cannot be written (Broken pipe); the run goes on" ] ||
  fail "log into head: standard error: $(cat "$WORK/err")"
updated "log into head"

# ---- a FIFO with no reader as the log: once the run waited for ever before
# doing anything; now the log is passed over with one line
fresh
mkfifo "$WORK/fifo-log"
(cd "$work" && exec timeout 60 "$updater" -silent -log "$WORK/fifo-log") >"$WORK/out" 2>"$WORK/err"
code=$?
[ "$code" -eq 0 ] || fail "unread FIFO log: exit code $code, not 0 (124: it waited)"
err_is "unread FIFO log" "^updater: the log $WORK/fifo-log cannot be written \(a FIFO that nobody reads\); the run goes on without it$"
updated "unread FIFO log"

# ... one that is read is written to, every line
fresh
cat "$WORK/fifo-log" >"$WORK/read.txt" &
reader=$!
READER_PIDS=$reader
(cd "$work" && exec timeout 60 "$updater" -silent -log "$WORK/fifo-log") >"$WORK/out" 2>"$WORK/err"
code=$?
wait "$reader"
READER_PIDS=""
[ "$code" -eq 0 ] || fail "read FIFO log: exit code $code ($(cat "$WORK/err"))"
[ ! -s "$WORK/err" ] || fail "read FIFO log: standard error: $(cat "$WORK/err")"
grep -qE "^$TIME version-recorded " "$WORK/read.txt" && grep -qE "^$TIME exit 0$" "$WORK/read.txt" ||
  fail "read FIFO log: the reader got: $(cat "$WORK/read.txt")"
updated "read FIFO log"
rm -f "$WORK/fifo-log"

# ---- a device other than a terminal is no log (appending to a disk would
# write over it); the run goes on without it
fresh
(cd "$work" && exec timeout 60 "$updater" -silent -log /dev/full) >"$WORK/out" 2>"$WORK/err"
code=$?
[ "$code" -eq 0 ] || fail "device log: exit code $code"
err_is "device log" "^updater: the log /dev/full cannot be written \(not a plain file, a FIFO or a terminal\); the run goes on without it$"
updated "device log"

# ---- the key file and the executable as FIFOs (once: waited for ever), the
# key file linked to /dev/zero (once: memory grown without end) or larger
# than any key file: no installation found, at once, nothing touched
fresh
for case in key-fifo exe-fifo key-zero key-huge; do
  fresh
  case $case in
    key-fifo) rm "$regfile"; mkfifo "$regfile"; what="$regfile: not a plain file" ;;
    exe-fifo) mv "$game/st0102.exe" "$WORK/exe.saved"; mkfifo "$game/st0102.exe"
              what="$game/st0102.exe: not a plain file" ;;
    key-zero) rm "$regfile"; ln -s /dev/zero "$regfile"; what="$regfile: not a plain file" ;;
    key-huge) { cat "$WORK/key.old"; head -c 70000 /dev/zero | tr '\0' '#'; echo; } >"$regfile"
              what="$regfile: larger than a key file can be \(65536 bytes\)" ;;
  esac
  (cd "$work" && exec timeout 30 "$updater" -silent -log "$WORK/$case.log") >"$WORK/out" 2>"$WORK/err"
  code=$?
  [ "$code" -eq 2 ] || fail "$case: exit code $code, not 2 (124: it waited)"
  err_is "$case" "^updater: no installation found: $what \\(log: $WORK/$case\\.log\\)$"
  grep -qE "^$TIME exit 2$" "$WORK/$case.log" || fail "$case: no exit line in the log"
  if [ "$case" = exe-fifo ]; then
    rm "$game/st0102.exe"
    mv "$WORK/exe.saved" "$game/st0102.exe"
  else
    rm -f "$regfile"
    cp "$WORK/key.old" "$regfile"
  fi
  untouched "$case"
done

# ---- a key file that is a symbolic link (two links, the second relative):
# the file it leads to gets the new Version, the links stay links
fresh
mkdir -p "$WORK/keys"
cp "$WORK/key.old" "$WORK/keys/real.reg"
ln -s real.reg "$WORK/keys/middle.reg"
rm "$regfile"
ln -s "$WORK/keys/middle.reg" "$regfile"
(cd "$work" && exec timeout 120 "$updater" -silent) >"$WORK/out" 2>"$WORK/err"
code=$?
[ "$code" -eq 0 ] || fail "linked key: exit code $code ($(cat "$WORK/err"))"
[ -L "$regfile" ] && [ "$(readlink "$regfile")" = "$WORK/keys/middle.reg" ] ||
  fail "linked key: the link was replaced"
[ -L "$WORK/keys/middle.reg" ] || fail "linked key: the second link was replaced"
grep -qxF "Version=$NEW_VERSION" "$WORK/keys/real.reg" || fail "linked key: the file it leads to holds $(cat "$WORK/keys/real.reg")"
grep -qxF "Location=$game" "$WORK/keys/real.reg" || fail "linked key: Location lost"
[ -z "$(find "$WORK/keys" "$(dirname "$regfile")" -name '*.storing-*')" ] || fail "linked key: a temporary key was left"
check_targets "$WORK" new >/dev/null || fail "linked key: not every file was replaced"
rm -f "$regfile"

# ---- a newline in the game folder's name: each report stays one line, the
# control character written \x0A as the log writes it
fresh
nl_folder="$WORK/new"$'\n'"line"
saved_game=$game
mv "$game" "$nl_folder"
game=$nl_folder
printf 'Version=Version 3.69\nLocation=%s\\nline\n' "$WORK/new" >"$regfile"
mv "$game/st0102.exe" "$WORK/exe.saved"
(cd "$work" && exec timeout 60 "$updater" -silent) >"$WORK/out" 2>"$WORK/err"
code=$?
[ "$code" -eq 2 ] || fail "newline folder: exit code $code ($(cat "$WORK/err"))"
err_is "newline folder" "^updater: no installation found: $WORK/new\\\\x0Aline/st0102\.exe: No such file or directory \\(log: .*/updater\\.log\\)$"
mv "$WORK/exe.saved" "$game/st0102.exe"
(cd "$work" && exec timeout 120 "$updater" -silent) >"$WORK/out" 2>"$WORK/err"
code=$?
[ "$code" -eq 0 ] || fail "newline folder: update exit code $code ($(cat "$WORK/err"))"
[ "$(cat "$WORK/out")" = "updated $WORK/new\\x0Aline: 46 files, $NEW_VERSION recorded" ] ||
  fail "newline folder: standard output: $(cat -A "$WORK/out")"
check_targets "$WORK" new >/dev/null || fail "newline folder: not every file was replaced"
mv "$nl_folder" "$saved_game"
game=$saved_game
echo "silent streams: ok"
