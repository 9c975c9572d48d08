#!/usr/bin/env bash
# A whole update by updater.exe under Wine for each row of a table of real
# players' set-ups: game folders named in several scripts (inside and outside
# the system's ANSI code page), a working folder outside it, a Location
# stored as REG_EXPAND_SZ, a key only in the 32-bit view. Wine takes its ANSI
# code page from the Unix locale, made here with localedef into a private
# LOCPATH; each row checks that the code page is the one it asks for, then
# runs the headless backend (Enter on the ready page, Escape at the end) and
# checks all 46 files and the Version value. Every row runs; the test fails
# when any row does.
# Usage: unicode_folders.sh <updater.exe> <game_key_tool.exe> <Windows build folder>
set -uo pipefail
exe=$(realpath "$1")
key_tool=$(realpath "$2")
build=$(realpath "$3")
top=$(realpath "$(dirname "$0")/../..")
source "$top/tools/install_fixture.bash"
source "$(dirname "$0")/lib/wine_prefix.bash"

drive_c=$WINEPREFIX/drive_c
root=$(mktemp -d)
# A drive the prefix gets while its server runs (as a drive plugged in or
# mapped while Wine runs): Wine then reads no serial number for it.
new_drive=$WINEPREFIX/dosdevices/q:
trap 'rm -f "$new_drive"; rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Locales for the code pages (kept in the build folder: ja_JP takes seconds).
locales=$build/test-locales
mkdir -p "$locales"
for locale in fr_FR ru_RU ja_JP; do
  [ -d "$locales/$locale.UTF-8" ] ||
    localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" >/dev/null 2>&1 ||
    fail "localedef could not make $locale.UTF-8 (is the locales package installed?)"
done

# One server for the whole table, and the files, old and new, packed by
# updater.exe itself.
start_wine_prefix
make_exe_fixture "$root"

# The Unix form of a path on drive C: (or the added Q:) of the prefix.
unix_path() {  # <C:\...>
  local rest=${1#?:\\}
  case "$1" in
    Q:*) printf '%s/%s' "$root/drive-q" "${rest//\\//}" ;;
    *) printf '%s/%s' "$drive_c" "${rest//\\//}" ;;
  esac
}

NEW_VERSION='Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)'
# label | locale | ANSI code page | game folder | working folder | Location as stored | type | view
rows=(
  'control|fr_FR|1252|C:\Games\Stadiora|C:\Updater|=|REG_SZ|64'
  'œ in the code page|fr_FR|1252|C:\Games\Cœur de jeux\Stadiora|C:\Updater|=|REG_SZ|64'
  'Cyrillic|ru_RU|1251|C:\Игры\Stadiora|C:\Updater|=|REG_SZ|64'
  'Japanese|ja_JP|932|C:\ゲーム\Stadiora|C:\Updater|=|REG_SZ|64'
  'outside the code page|fr_FR|1252|C:\Games\Łódź\Stadiora|C:\Updater|=|REG_SZ|64'
  'beyond U+FFFF|ja_JP|932|C:\Games\Stadiora 𝄞|C:\Updater|=|REG_SZ|64'
  'working folder outside the code page|fr_FR|1252|C:\Games\Stadiora|C:\Users\Łukasz\Downloads|=|REG_SZ|64'
  'REG_EXPAND_SZ|fr_FR|1252|C:\Games\Stadiora|C:\Updater|%SystemDrive%\Games\Stadiora|REG_EXPAND_SZ|64'
  'key only in the 32-bit view|fr_FR|1252|C:\Games\Stadiora|C:\Updater|=|REG_SZ|32'
  'a name ending in a space|fr_FR|1252|C:\Games\Stadiora |C:\Updater|=|REG_SZ|64'
  'Location in the \\?\ form|fr_FR|1252|C:\Games\Stadiora|C:\Updater|\\?\C:\Games\Stadiora|REG_SZ|64'
  'a drive added while Wine runs|fr_FR|1252|Q:\Stadiora|C:\Updater|=|REG_SZ|64'
)
# 172 bytes of UTF-8 (57 characters): read, so it must be updated too.
long_name=$(printf 'スタジオラ%.0s' 1 2 3 4 5 6 7 8 9 10)ゲーム
rows+=("a long Japanese Location|ja_JP|932|C:\\ゲーム\\$long_name|C:\\Updater|=|REG_SZ|64")

mkdir -p "$root/drive-q"
ln -sfn "$root/drive-q" "$new_drive"
failed=0
started=$(date +%s%N)
for row in "${rows[@]}"; do
  IFS='|' read -r label locale code_page game_folder work_folder stored type view <<<"$row"
  [ "$stored" = "=" ] && stored=$game_folder
  problem=""
  game=$(unix_path "$game_folder")
  rm -rf "$game"
  mkdir -p "$(dirname "$game")"
  cp -a "$root/game.orig" "$game"
  row_work=$(unix_path "$work_folder")
  mkdir -p "$row_work"
  cp "$work"/* "$row_work/"
  env=(LOCPATH="$locales" LANG="$locale.UTF-8" LC_ALL="$locale.UTF-8")

  acp=$(env "${env[@]}" timeout 60 wine "$key_tool" set "$view" "$type" "$stored" 'Version 3.69' | tr -d '\r')
  if [ "$acp" != "acp $code_page" ]; then
    problem="the system code page is '$acp', not $code_page"
  else
    (cd "$row_work" && env "${env[@]}" UPDATER_BACKEND=headless \
      UPDATER_HEADLESS_SCRIPT='frames 4; key 13; frames 60; key 27' timeout 60 wine ./updater.exe) \
      >"$root/updater.log" 2>&1
    rc=$?
    version=$(timeout 60 wine "$key_tool" version "$view" | tr -d '\r')
    wrong=$(check_targets "$root" new | grep -c . || true)
    if [ "$rc" -ne 0 ]; then problem="exit code $rc: $(tr -d '\r' <"$root/updater.log" | head -c 300)"
    elif [ "$wrong" -ne 0 ]; then problem="$wrong of ${#INSTALL_FILES[@]} files not replaced"
    elif [ "$version" != "$NEW_VERSION" ]; then problem="Version is '$version'"
    # Written back to the view it was read from, not into a new key of the program's own.
    elif [ "$view" = 32 ] && [ -n "$(timeout 60 wine "$key_tool" version 64 | tr -d '\r')" ]; then
      problem="Version was also written into the 64-bit view"
    fi
  fi
  if [ -n "$problem" ]; then
    echo "FAIL  $label ($game_folder, cp$code_page): $problem"
    failed=1
  else
    echo "ok    $label ($game_folder, cp$code_page)"
  fi
  rm -rf "$game"
  [ "$row_work" != "$(unix_path 'C:\Updater')" ] && rm -rf "$row_work"
done
echo "the table took $((($(date +%s%N) - started) / 1000000)) ms"
exit $failed
