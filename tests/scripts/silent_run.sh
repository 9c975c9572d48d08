#!/usr/bin/env bash
# "updater -silent" as a script or a remote shell runs it, with no display at
# all: each exit code with the files and the key checked after the run (0
# updated, 2 no key, 3 a short package or one that does not match its
# checksum file, 4 a read-only target folder, 1 an
# unknown option), no display library ever loaded, progress only on a
# terminal, one line on standard error per failure, naming the log; the
# log's lines of a successful and of a failed run; "-pack -silent" with no box.
set -uo pipefail
updater=$(realpath "$1")
build=$(realpath "$2")
top=$(realpath "$(dirname "$0")/../..")
source "$top/tools/install_fixture.bash"

WORK=$(mktemp -d)
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  chmod -R u+w "$WORK" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

make_fixture "$WORK" 300 >/dev/null || fail "could not prepare the installation"
# The program's own log, where every run without -log writes.
export XDG_STATE_HOME=$WORK/state
own_log=$XDG_STATE_HOME/updater/updater.log
regfile="$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
cp "$regfile" "$WORK/key.old"
NEW_VERSION='Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)'
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'

# run ARGS...: the program in the working folder with no display (and
# $RUN_ENV added to its environment); its exit code in $code, standard
# output and error in $out and $err.
run() {
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY ${RUN_ENV:-} timeout 120 "$updater" "$@") \
    >"$WORK/out" 2>"$WORK/err"
  code=$?
  out=$(cat "$WORK/out") err=$(cat "$WORK/err")
}

# untouched WHAT: every target and the key as they were before any run.
untouched() {
  check_targets "$WORK" >/dev/null || fail "$1: a target was damaged"
  cmp -s <(cd "$game" && sha1sum "${INSTALL_FILES[@]/#\//}") "$WORK/sums.old" ||
    fail "$1: a target was changed"
  cmp -s "$regfile" "$WORK/key.old" || fail "$1: the key was changed: $(cat "$regfile")"
  [ -z "$(find "$game" -name '.*.updating-*')" ] || fail "$1: a temporary file was left"
}

# one_error WHAT PATTERN: nothing on standard output, one line on standard
# error matching the extended regular expression.
one_error() {
  [ -z "$out" ] || fail "$1: standard output: $out"
  [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "$1: standard error is not one line: $err"
  grep -qE "$2" <<<"$err" || fail "$1: standard error: $err"
}

fresh() {
  restore_old "$WORK"
  cp "$WORK/key.old" "$regfile"
  rm -f "$WORK"/*.log
}

# ---- 1: an unknown option, refused before anything is touched (no log either)
fresh
run -silent -verbose -log "$WORK/refused.log"
[ "$code" -eq 1 ] || fail "unknown option: exit code $code, not 1"
one_error "unknown option" "^updater: unknown option '-verbose'"
[ ! -e "$WORK/refused.log" ] || fail "unknown option: a log was written"
[ ! -e "$own_log" ] || fail "unknown option: the program's own log was written"
run -silent -log
[ "$code" -eq 1 ] || fail "-log without a file name: exit code $code, not 1"
one_error "-log without a file name" "^updater: -log needs a file name: -log FILE$"
untouched "unknown option"

# ---- 2: no key
fresh
mv "$regfile" "$WORK/key.moved"
run -silent
[ "$code" -eq 2 ] || fail "no key: exit code $code, not 2"
one_error "no key" "^updater: no installation found: $regfile: No such file or directory \\(log: $own_log\\)$"
# Without -log the run's lines are in the program's own log.
grep -qE "^$TIME command-line $updater -silent$" "$own_log" || fail "no key: own log: $(cat "$own_log")"
grep -qE "^$TIME failed [A-Za-z ]+: $regfile: error 2: No such file or directory$" "$own_log" ||
  fail "no key: own log has no failure line: $(cat "$own_log")"
[ "$(tail -n1 "$own_log" | sed -E "s/^$TIME //")" = "exit 2" ] || fail "no key: own log ends $(tail -n1 "$own_log")"
mv "$WORK/key.moved" "$regfile"
untouched "no key"

# ---- 3: a short package, found before anything is touched; its log
fresh
cp "$work/update.dat" "$WORK/update.dat.whole"
truncate -s 1000000 "$work/update.dat"
run -silent -log "$WORK/failed.log"
[ "$code" -eq 3 ] || fail "short package: exit code $code, not 3"
one_error "short package" "^updater: the package is missing, short or damaged: update.dat: the package is 1000000 bytes.*; no file changed \\(log: $WORK/failed.log\\)$"
untouched "short package"
log=$WORK/failed.log
grep -vE "^$TIME [a-z-]+( |$)" "$log" && fail "failed run: a log line out of form"
expected_events="start command-line working-folder registry-key installed-version location executable failed exit"
events=$(sed -E "s/^$TIME ([a-z-]+).*/\1/" "$log" | tr '\n' ' ')
[ "$events" = "$expected_events " ] || fail "failed run: log events '$events'"
grep -qE "^$TIME command-line $updater -silent -log $log$" "$log" || fail "failed run: command line: $(cat "$log")"
grep -qE "^$TIME working-folder $work$" "$log" || fail "failed run: working folder"
grep -qF " registry-key $regfile" "$log" || fail "failed run: registry key"
grep -qE "^$TIME installed-version Version 3\.69$" "$log" || fail "failed run: installed version"
grep -qE "^$TIME location $game$" "$log" || fail "failed run: location"
grep -qE "^$TIME failed check the package: update\.dat: the package is 1000000 bytes" "$log" ||
  fail "failed run: no failure line: $(cat "$log")"
grep -qE "^$TIME exit 3$" "$log" || fail "failed run: no exit line"
cp "$WORK/update.dat.whole" "$work/update.dat"

# ---- 3: one byte changed in an image, with the package's checksum file:
# refused before anything is touched, the log saying which check failed
fresh
(cd "$work" && sha256sum --quiet --strict -c update.dat.sha256) || fail "sha256sum -c refuses the fixture's checksum file"
cp "$work/update.dat" "$WORK/update.dat.whole"
at=$((184 + 700000))
byte=$(od -An -tu1 -j "$at" -N1 "$work/update.dat" | tr -d ' ')
printf "\\x$(printf %02x $(((byte + 1) % 256)))" | dd of="$work/update.dat" bs=1 seek="$at" conv=notrunc status=none
cmp -s "$work/update.dat" "$WORK/update.dat.whole" && fail "changed package: the byte did not change"
run -silent -log "$WORK/damaged.log"
[ "$code" -eq 3 ] || fail "changed package: exit code $code, not 3"
one_error "changed package" "^updater: the package is missing, short or damaged: update\.dat: the package does not match its checksum file update\.dat\.sha256 \(its SHA-256 is [0-9a-f]{64}, the checksum file says $(cut -c1-64 "$work/update.dat.sha256")\); no file changed \(log: $WORK/damaged\.log\)$"
untouched "changed package"
grep -qE "^$TIME failed verify the package: update\.dat: the package does not match its checksum file update\.dat\.sha256 " "$WORK/damaged.log" ||
  fail "changed package: no failure line: $(cat "$WORK/damaged.log")"
grep -qE "^$TIME package update\.dat [0-9]+ bytes, 46 images of [0-9]+ bytes: complete, failed the check against update\.dat\.sha256: download the update again$" "$WORK/damaged.log" ||
  fail "changed package: no package line: $(cat "$WORK/damaged.log")"
cp "$WORK/update.dat.whole" "$work/update.dat"

# ---- 4: a read-only target folder (a read-only file system for root, whom
# permissions do not stop), found before anything is touched
fresh
if [ "$(id -u)" -eq 0 ]; then
  cp -a "$game/data" "$WORK/data.saved"
  mount -t tmpfs -o size=16m tmpfs "$game/data" || fail "cannot mount a file system here"
  mounted=$game/data
  cp -a "$WORK/data.saved/." "$game/data/"
  mount -o remount,ro "$game/data" || fail "cannot make the file system read-only"
  reason="Read-only file system"
else
  chmod a-w "$game/data"
  reason="Permission denied"
fi
run -silent
[ "$code" -eq 4 ] || fail "read-only folder: exit code $code, not 4 ($err)"
one_error "read-only folder" "^updater: a target cannot be written: $game/data/[^ ]+: $reason; no file changed \\(log: $own_log\\)$"
untouched "read-only folder"
if [ -n "$mounted" ]; then
  umount "$mounted" && mounted=""
else
  chmod u+w "$game/data"
fi

# ---- 0: the update, into a pipe: the result alone; no display library loaded; its log
fresh
RUN_ENV=LD_DEBUG=files run -silent -log "$WORK/updated.log"
[ "$code" -eq 0 ] || fail "update: exit code $code, not 0 ($err)"
[ "$out" = "updated $game: 46 files, $NEW_VERSION recorded" ] || fail "update: standard output '$out'"
if grep -E 'file=[^ ]*lib(SDL2|X11|xcb|wayland)' "$WORK/err"; then
  fail "the run without a window loaded display libraries"
fi
grep -q "file=" "$WORK/err" || fail "update: LD_DEBUG listed no library"
grep -v '^ *[0-9]*:' "$WORK/err" | grep -q . && fail "update: standard error: $(grep -v '^ *[0-9]*:' "$WORK/err")"
check_targets "$WORK" new || fail "update: not every file was replaced"
grep -qxF "Version=$NEW_VERSION" "$regfile" || fail "update: the key holds $(cat "$regfile")"
log=$WORK/updated.log
grep -vE "^$TIME [a-z-]+( |$)" "$log" && fail "update: a log line out of form"
for event in start command-line working-folder registry-key installed-version location executable \
             package free-space durable version-recorded; do
  grep -qE "^$TIME $event " "$log" || fail "update: no '$event' line in the log"
done
grep -qE "^$TIME start updater [0-9.]+ on Linux " "$log" || fail "update: start line"
grep -qE "^$TIME package update\.dat $(stat -c %s "$work/update.dat") bytes, 46 images of [0-9]+ bytes: complete, verified against update\.dat\.sha256$" "$log" ||
  fail "update: package line"
grep -qE "^$TIME free-space $game: [0-9]+ bytes free, the run needs [0-9]+$" "$log" || fail "update: free space line"
# Each entry replaced, with its bytes; the group made durable after it (its files and their folders).
for rel in "${INSTALL_FILES[@]}"; do
  grep -qxE "$TIME replaced $game$rel $(stat -c %s "$game$rel") bytes" "$log" ||
    fail "update: no 'replaced' line for $rel"
done
last_replaced=$(grep -nE "^$TIME replaced " "$log" | tail -n1 | cut -d: -f1)
last_durable=$(grep -nE "^$TIME durable [0-9]+ files [0-9]+ bytes$" "$log" | tail -n1 | cut -d: -f1)
[ -n "$last_durable" ] && [ "$last_durable" -gt "$last_replaced" ] || fail "update: the last group was not made durable after its files were replaced"
[ "$(tail -n1 "$log" | sed -E "s/^$TIME //")" = "exit 0" ] || fail "update: last log line $(tail -n1 "$log")"
grep -q ' failed ' "$log" && fail "update: a failure in the log of a good run"

# ---- on a terminal: one progress line rewritten in place, then the result;
# a log that cannot be written is said once and changes nothing
fresh
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY TERM=dumb timeout 120 \
   script -qefc "$(printf '%q ' "$updater" -silent -log "$WORK/no/such/folder/u.log")" /dev/null) \
  >"$WORK/terminal" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "on a terminal: exit code $code: $(cat "$WORK/terminal")"
tr '\r' '\n' <"$WORK/terminal" | grep -qxE 'updating: 46 of 46 files copied \(([0-9]+\.[0-9]) of \1 MB\), [0-9]+ replaced *' ||
  fail "on a terminal: no progress line: $(cat -A "$WORK/terminal")"
[ "$(grep -c $'\r' "$WORK/terminal")" -ge 1 ] || fail "on a terminal: the progress line is not rewritten"
progress_lines=$(tr -d '\r' <"$WORK/terminal" | grep -c 'updating:')
[ "$progress_lines" -eq 1 ] || fail "on a terminal: progress on $progress_lines lines"
grep -q "updated $game: 46 files" "$WORK/terminal" || fail "on a terminal: no result"
[ "$(grep -c 'the log .* cannot be written' "$WORK/terminal")" -eq 1 ] ||
  fail "on a terminal: the unwritable log was not said once: $(cat "$WORK/terminal")"
check_targets "$WORK" new || fail "on a terminal: not every file was replaced"

# ---- -pack -silent: no box, the exit code alone
cp "$work/update.dat" "$WORK/update.dat.before"
rm "$work/update.dat"
run -pack -silent
[ "$code" -eq 0 ] || fail "-pack -silent: exit code $code"
[ -z "$out$err" ] || fail "-pack -silent said something: $out$err"
cmp -s "$work/update.dat" "$WORK/update.dat.before" || fail "-pack -silent: another package"
mv "$work/${INSTALL_FILES[20]##*/}" "$WORK/moved"
run -silent -pack
[ "$code" -eq 1 ] || fail "failed -pack -silent: exit code $code"
one_error "failed -pack -silent" "^updater: packing failed: ${INSTALL_FILES[20]##*/}: No such file or directory \\(log: $own_log\\)$"
grep -q 'Setup' "$WORK/err" && fail "-pack -silent showed the box's text"
echo "silent run: ok"
