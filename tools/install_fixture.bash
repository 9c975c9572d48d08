# A whole update set up from scratch, for the demo and the tests: a working
# folder with the fonts and a package of new files, a game installation with
# old files, and a registry key pointing at it. Source it after setting
# updater (the program) and build (the build folder).

INSTALL_FILES=(
  "/st0102.exe" "/st0102_GDI.exe" "/data/dan.lng" "/data/eng.lng" "/data/esp.lng"
  "/data/fra.lng" "/data/ita.lng" "/data/nor.lng" "/data/por.lng" "/data/swe.lng"
  "/data/hol.lng" "/data/ger.lng" "/data/language.ldb" "/data/player_setup.cfg"
  "/data/weather.cfg" "/changes.txt" "/data/city.dat" "/data/club.dat" "/data/club_comp.dat"
  "/data/club_comp_history.dat" "/data/colour.dat" "/data/common_names.dat"
  "/data/continent.dat" "/data/first_names.dat" "/data/index.dat" "/data/nat_club.dat"
  "/data/nation.dat" "/data/nation_comp.dat" "/data/nation_comp_history.dat"
  "/data/officials.dat" "/data/second_names.dat" "/data/stadium.dat" "/data/staff.dat"
  "/data/staff_comp.dat" "/data/staff_comp_history.dat" "/data/staff_history.dat"
  "/hall_of_fame.bin" "/editor/st0102ed.CNT" "/editor/st0102ed.exe"
  "/editor/st0102ed.exe.manifest" "/editor/ST0102ED.GID" "/editor/St0102ed.hlp"
  "/editor/faq.txt" "/editor/WhatsNew.txt" "/editor/ZipDll.dll" "/editor/ZipSFX.bin"
)

# make_fixture ROOT KIB: new files of about KIB KiB each (one empty), old
# files of other sizes; packs update.dat with the program itself.
make_fixture() {
  local root=$1 kib=$2 i=0 rel name
  work=$root/work game=$root/game registry=$root/registry
  mkdir -p "$work" "$game/data" "$game/editor" "$registry/Software/Quillmoor Ltd"
  cp "$build"/dist/*.fnt "$work"/
  for rel in "${INSTALL_FILES[@]}"; do
    name=${rel##*/}
    if [ "$i" -eq 13 ]; then
      : > "$work/$name"
    else
      head -c $(( (kib + i) * 1024 + i )) /dev/urandom > "$work/$name"
    fi
    head -c $(( 1000 + 37 * i )) /dev/urandom > "$game$rel"
    i=$((i + 1))
  done
  printf 'old readme\n' > "$game/readme.txt"
  cp -a "$game" "$root/game.orig"
  (cd "$work" && UPDATER_BACKEND=headless "$updater" -pack 2>/dev/null) || { echo "packing failed"; return 1; }
  write_old_key
  export UPDATER_REGISTRY=$registry
  # Checksums of both contents, to tell old from new after each run.
  (cd "$game" && sha1sum "${INSTALL_FILES[@]/#\//}") > "$root/sums.old"
  (cd "$work" && for rel in "${INSTALL_FILES[@]}"; do sha1sum < "${rel##*/}"; done) |
    paste -d' ' - <(printf '%s\n' "${INSTALL_FILES[@]}") > "$root/sums.new"
}

# write_old_key: the registry key as the game's installer left it.
write_old_key() {
  printf 'Version=Version 3.69\nLocation=%s\n' "$game" > "$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
}

# update_completed ROOT: every file new and the new version recorded. A stop
# meant for the middle of the update that finds this came after the
# update's end (or met its last step, which ends it): on a loaded machine a
# hold may come too late, and the run is tried again.
update_completed() {
  check_targets "$1" new >/dev/null &&
    grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' \
      "$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg"
}

# restore_old ROOT: the installation as it was before any run (the game
# folder itself may be a mount point, and may not keep owners and modes).
restore_old() {
  find "$game" -mindepth 1 -maxdepth 1 ! -name lost+found -exec rm -rf {} +
  cp -R "$1/game.orig/." "$game/"
}

# check_targets ROOT [new|either|killed]: every target old or new (all new
# with "new"). Prints what is wrong; fails on any fault.
check_targets() {
  local root=$1 want=${2:-either} bad=0 sum rel file
  local -A old new
  while read -r sum file; do old[/$file]=$sum; done < "$root/sums.old"
  while read -r sum _ rel; do new[$rel]=$sum; done < "$root/sums.new"
  while read -r sum file; do
    rel=/$file
    if [ "$want" = new ] && [ "$sum" != "${new[$rel]}" ]; then echo "not new: $rel"; bad=1
    elif [ "$sum" != "${old[$rel]}" ] && [ "$sum" != "${new[$rel]}" ]; then echo "damaged: $rel"; bad=1; fi
  done < <(cd "$game" && sha1sum "${INSTALL_FILES[@]/#\//}" 2>&1 || true)
  # A run killed between naming its finished copy and moving it over the
  # target leaves that copy (complete, never a partial file), which the next
  # run removes. With "either" such a copy is allowed; otherwise none. Where
  # the file system has no unnamed files, copies are named while they are
  # written, and a killed run may leave one half-written: "killed" allows
  # that too (the targets themselves stay whole).
  local temp base
  while read -r temp; do
    [ -n "$temp" ] || continue
    base=$(basename "$temp"); base=${base#.}; base=${base%.updating-*}
    rel=${temp#"$game"}; rel=${rel%/*}/$base
    sum=$(sha1sum < "$temp" | cut -c1-40)
    if [ "$want" = either ] && [ "$sum" = "${new[$rel]}" ]; then
      echo "complete copy left for $rel"
    elif [ "$want" = killed ]; then
      echo "copy left for $rel"
    else
      echo "temporary file left: $temp"; bad=1
    fi
  done < <(find "$game" -name '.*.updating-*')
  return $bad
}

# check_unfinished ROOT WHAT: what a run ended in the middle of the update
# (by WHAT) leaves: every target old or new, no copy waiting under a name,
# the old Version, and the last file still old (else the run was over
# before WHAT: the files are too small for this machine). Prints what is
# wrong; fails at the first fault.
check_unfinished() {
  local root=$1 last leftovers
  check_targets "$root" || { echo "a target was damaged"; return 1; }
  leftovers=$(find "$game" -name '.*.updating-*')
  [ -z "$leftovers" ] || { echo "copies left: $leftovers"; return 1; }
  grep -qx 'Version=Version 3.69' "$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg" ||
    { echo "Version was written by an unfinished run"; return 1; }
  last=${INSTALL_FILES[${#INSTALL_FILES[@]} - 1]}
  [ "$(sha1sum < "$game$last" | cut -c1-40)" = "$(grep "  ${last#/}\$" "$root/sums.old" | cut -c1-40)" ] ||
    { echo "the update had ended before $2 (files too small for this machine?)"; return 1; }
}

# finish_with_new_run ROOT: a new run with no display (Enter on the ready
# page, Escape at the end) completes the update: every file new and the new
# version recorded. Prints what is wrong; fails at the first fault.
finish_with_new_run() {
  (cd "$work" && UPDATER_BACKEND=headless UPDATER_HEADLESS_SCRIPT='frames 4; key 13; frames 60; key 27' \
    "$updater") >"$1/rerun.log" 2>&1 || { echo "the new run failed"; return 1; }
  check_targets "$1" new || { echo "the new run did not replace every file"; return 1; }
  grep -qx 'Version=Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)' \
    "$registry/Software/Quillmoor Ltd/Stadiora 01-02.reg" ||
    { echo "the new run did not record the new version"; return 1; }
}
