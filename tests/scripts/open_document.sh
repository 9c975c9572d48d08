#!/usr/bin/env bash
# Opening a document hands the path to xdg-open as one argument, with no
# shell in between (spaces, quotes and $(...) stay inert), and does not wait
# for the opener to finish. A relative path goes as "./path".
set -uo pipefail
BUILD=$(realpath "$2")
PROBE="$BUILD/tests/scripts/sdl_backend_probe"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$PROBE" ] || fail "helper not built: $PROBE"

mkdir "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<'OPENER'
#!/bin/sh
exec </dev/null >/dev/null 2>&1  # let the test end without waiting for this one
printf '%s\n' "$#" "$@" >"$OPENER_LOG.part"
mv "$OPENER_LOG.part" "$OPENER_LOG"
# Held until the test lets it go: a program that waited for it would wait
# until its time-out.
[ -p "$OPENER_GATE" ] && read -r _ <"$OPENER_GATE"
OPENER
chmod +x "$WORK/bin/xdg-open"
mkfifo "$WORK/gate"
release_opener() { exec 9<>"$WORK/gate"; echo >&9; exec 9>&-; }

path="$WORK/my docs/it's \"read me\" \$(touch $WORK/injected) ; x.txt"
OPENER_GATE="$WORK/gate" OPENER_LOG="$WORK/opened.log" PATH="$WORK/bin:$PATH" timeout 60 "$PROBE" --open "$path"
rc=$?
release_opener
[ "$rc" -ne 124 ] || fail "opening waited for the opener"
[ "$rc" -eq 0 ] || fail "the probe ended with $rc"
for _ in $(seq 1 50); do [ -e "$WORK/opened.log" ] && break; sleep 0.1; done
[ -e "$WORK/opened.log" ] || fail "xdg-open was not started"
[ "$(sed -n 1p "$WORK/opened.log")" = "1" ] || fail "xdg-open got $(sed -n 1p "$WORK/opened.log") arguments"
[ "$(sed -n 2p "$WORK/opened.log")" = "$path" ] || fail "xdg-open got: $(sed -n 2p "$WORK/opened.log")"
[ ! -e "$WORK/injected" ] || fail "the path went through a shell"

# A relative path that looks like an option or a URL still names a file.
for relative in "--help readme.txt" "https://example.com/readme.txt"; do
  rm -f "$WORK/opened.log"
  (cd "$WORK" && OPENER_LOG="$WORK/opened.log" PATH="$WORK/bin:$PATH" timeout 10 "$PROBE" --open "$relative") ||
    fail "the probe ended with $? for $relative"
  for _ in $(seq 1 50); do [ -e "$WORK/opened.log" ] && break; sleep 0.1; done
  [ "$(sed -n 2p "$WORK/opened.log" 2>/dev/null)" = "./$relative" ] ||
    fail "xdg-open got $(sed -n 2p "$WORK/opened.log" 2>/dev/null) for $relative"
done
echo "PASS"
