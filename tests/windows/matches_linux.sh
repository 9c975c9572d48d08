#!/usr/bin/env bash
# The Windows build against a Linux build of the same tree: the seven fonts
# are byte for byte the same, and "updater.exe -pack" under Wine writes the
# same update.dat and update.dat.sha256 as the Linux program from the same
# 46 files.
set -euo pipefail
windows_program=$(realpath "$1")
windows_build=$(realpath "$2")
linux_build=$(realpath "$3")

fail() { echo "FAIL: $*" >&2; exit 1; }

for font in "$linux_build"/dist/*.fnt; do
    cmp "$font" "$windows_build/dist/$(basename "$font")" || fail "$(basename "$font") differs"
done
[ "$(ls "$windows_build"/dist/*.fnt | wc -l)" -eq 7 ] || fail "not seven fonts"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/linux" "$folder/windows"
# The 46 file names of the install table, without their folders.
source "$(dirname "$0")/../../tools/install_fixture.bash"
names=("${INSTALL_FILES[@]##*/}")
[ "${#names[@]}" -eq 46 ]
for i in "${!names[@]}"; do
    # Text files with line ends of both kinds, so no conversion can pass unseen.
    { head -c $((i * 997 + 13)) /dev/urandom; printf 'line\r\nend\n\032'; } > "$folder/linux/${names[$i]}"
    cp "$folder/linux/${names[$i]}" "$folder/windows/${names[$i]}"
done

(cd "$folder/linux" && env -u DISPLAY -u WAYLAND_DISPLAY UPDATER_BACKEND=headless \
    timeout 60 "$linux_build/dist/updater" -pack 2>/dev/null) || fail "the Linux program failed to pack"
# The Windows program as a user starts it, without a display.
(cd "$folder/windows" && env -u DISPLAY -u WAYLAND_DISPLAY \
    timeout 120 wine "$windows_program" -pack 2>/dev/null) || fail "updater.exe failed to pack"
cmp "$folder/linux/update.dat" "$folder/windows/update.dat" || fail "the packages differ"
cmp "$folder/linux/update.dat.sha256" "$folder/windows/update.dat.sha256" || fail "the checksum files differ"
(cd "$folder/windows" && sha256sum --quiet --strict -c update.dat.sha256) || fail "sha256sum -c refuses updater.exe's checksum file"
echo "fonts, package and checksum file match the Linux build: ok"
