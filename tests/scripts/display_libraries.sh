#!/usr/bin/env bash
# The program links none of the display libraries: SDL and Xlib are loaded
# when the window backend first starts, so a run that opens no window (the
# headless backend, packing) maps neither them nor what they bring with them
# (sound, input, Wayland, D-Bus).
set -euo pipefail
updater=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
display_libraries='lib(SDL2|X11|xcb|wayland|pulse|asound|dbus)'

linked=$(ldd "$updater") || fail "ldd cannot read $updater"
if grep -E "$display_libraries" <<<"$linked"; then
    fail "the program is linked to display libraries"
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
# -pack without its files fails at once; the loader lists every library it maps.
status=0
UPDATER_BACKEND=headless LD_DEBUG=files "$updater" -pack 2>"$folder/loaded.log" || status=$?
[ "$status" -eq 1 ] || fail "-pack without its files exited with $status, not 1"
grep -q "Unable to pack files" "$folder/loaded.log" || fail "no failure message"
if grep -E "file=[^ ]*$display_libraries" "$folder/loaded.log"; then
    fail "a headless -pack run loaded display libraries"
fi
echo "ok"
