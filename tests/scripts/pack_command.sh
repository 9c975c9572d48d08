#!/usr/bin/env bash
# "updater -pack" as a user runs it, with no display: in a folder holding the
# 46 files it writes update.dat and update.dat.sha256 (which sha256sum -c
# accepts), says so on standard error and exits 0; with a
# file missing, or a FIFO in its place, it says it could not and exits 1,
# leaving no update.dat.
set -euo pipefail
updater=$(realpath "$1")
build_dir=$(realpath "$2")

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
cp "$build_dir"/dist/*.fnt . 2>/dev/null || true

names=(st0102.exe st0102_GDI.exe dan.lng eng.lng esp.lng fra.lng ita.lng nor.lng por.lng
       swe.lng hol.lng ger.lng language.ldb player_setup.cfg weather.cfg changes.txt city.dat
       club.dat club_comp.dat club_comp_history.dat colour.dat common_names.dat continent.dat
       first_names.dat index.dat nat_club.dat nation.dat nation_comp.dat nation_comp_history.dat
       officials.dat second_names.dat stadium.dat staff.dat staff_comp.dat
       staff_comp_history.dat staff_history.dat hall_of_fame.bin st0102ed.CNT st0102ed.exe
       st0102ed.exe.manifest ST0102ED.GID St0102ed.hlp faq.txt WhatsNew.txt ZipDll.dll
       ZipSFX.bin)
[ "${#names[@]}" -eq 46 ]
total=0
for i in "${!names[@]}"; do
    head -c $((i * 1000 + 17)) /dev/urandom > "${names[$i]}"
    total=$((total + i * 1000 + 17))
done

fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # the program's stderr into $messages, its exit code into $code
    set +e
    messages=$(env -u DISPLAY -u WAYLAND_DISPLAY UPDATER_BACKEND=sdl \
               timeout 60 "$updater" -pack 2>&1 >/dev/null)
    code=$?
    set -e
}

run
[ "$code" -eq 0 ] || fail "exit code $code after packing; messages: $messages"
grep -qxF "Setup: Packed files successfully !" <<<"$messages" || fail "messages: $messages"
# No window is needed to pack: nothing about graphics follows the result.
! grep -q "graphics" <<<"$messages" || fail "a graphics error after packing: $messages"
[ -f update.dat ] || fail "no update.dat"
size=$(stat -c %s update.dat)
[ "$size" -eq $((184 + total)) ] || fail "update.dat is $size bytes, not $((184 + total))"
# The last image ends the package.
cmp -s <(tail -c $((45 * 1000 + 17)) update.dat) ZipSFX.bin || fail "last image differs"
# Beside it, its checksum file, which sha256sum confirms.
[ "$(cat update.dat.sha256)" = "$(sha256sum update.dat)" ] || fail "checksum file: $(cat update.dat.sha256)"
sha256sum --quiet --strict -c update.dat.sha256 || fail "sha256sum -c refuses the checksum file"

rm update.dat update.dat.sha256 "${names[20]}"
run
[ "$code" -eq 1 ] || fail "exit code $code after a failed packing"
grep -qxF "Setup: Unable to pack files" <<<"$messages" || fail "messages: $messages"
[ ! -e update.dat ] || fail "update.dat written although a file is missing"
[ ! -e update.dat.sha256 ] || fail "update.dat.sha256 written although a file is missing"
left=$(ls -A | grep -vc '\.fnt$' || true)
[ "$left" -eq 45 ] || fail "$left files besides the fonts, expected the 45 sources"

# A FIFO in place of a source is no file to pack: refused at once, where an
# ordinary open would wait for a writer until the timeout.
mkfifo "${names[20]}"
run
[ "$code" -eq 1 ] || fail "exit code $code with a FIFO among the sources"
grep -qxF "Setup: Unable to pack files" <<<"$messages" || fail "messages: $messages"
[ ! -e update.dat ] || fail "update.dat written although a source is a FIFO"
echo "pack command: ok"
