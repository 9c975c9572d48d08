#!/usr/bin/env bash
# The Windows build's whole update under Wine against what a user would do by
# hand: `updater.exe -silent` against cmd's `copy` of the same 46 files into
# the same layout (one cmd) followed by `sync`, both starting from old files
# of the new files' sizes, warm cache, clean disk, taking turns (the package
# without its checksum file, as copy checks nothing). Prints min,
# median and max of each and the ratio of the medians with its spread pair
# by pair, and what the disk did in a run (megabytes written, cache
# flushes). Both pay Wine's start of one program.
# Usage: bench/wine_update_vs_copy.sh <Windows build folder> [MB ...] (default 32 256)
# BENCH_REPETITIONS=n (default 9); BENCH_DIR=folder for the file system to measure.
set -uo pipefail
build=$(realpath "$1")
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(32 256)
repetitions=${BENCH_REPETITIONS:-9}
source "$(dirname "$0")/../tests/scripts/wine/lib/wine.bash"
source "$top/tools/install_fixture.bash"
[ -f "$build/dist/updater.exe" ] || fail "no $build/dist/updater.exe"

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() {  # <decimals>
  sort -g | awk -v d="${1:-1}" 'NR == 1 { min = $1 } { max = $1 } END { printf "%.*f .. %.*f", d, min, d, max }'
}

start_wine
base=${BENCH_DIR:-$WORK}
# What the disk under base did in a run: sectors written and cache flushes,
# from the kernel's counters of its block device (none for a FUSE file system).
device_stat=/sys/dev/block/$(findmnt -n -o MAJ:MIN -T "$base" | tr -d ' ')/stat
disk_now() { [ -r "$device_stat" ] && awk '{ print $7, $16 }' "$device_stat" || echo "0 0"; }
disk_since() {  # <"sectors flushes" before>: "MB flushes" since
  local before=($1) now=($(disk_now))
  awk -v s=$((now[0] - before[0])) -v f=$((now[1] - before[1])) 'BEGIN { printf "%.1f %d", s * 512 / 1048576, f }'
}
for mb in "${sizes[@]}"; do
  root=$(mktemp -d "$base/wine-bench-XXXXXX")
  work=$root/work game=$root/game copies=$root/copies old=$root/old
  mkdir -p "$work" "$old" "$game/data" "$game/editor" "$copies/data" "$copies/editor"
  cp "$build"/dist/*.fnt "$build/dist/updater.exe" "$work/"
  i=0
  for rel in "${INSTALL_FILES[@]}"; do
    size=$(( (mb << 20) * (1 + (i * 37) % 11) / 270 ))
    head -c "$size" /dev/urandom >"$work/${rel##*/}"
    head -c "$size" /dev/urandom >"$old/${rel##*/}"
    i=$((i + 1))
  done
  (cd "$work" && timeout 600 wine ./updater.exe -pack -silent) >/dev/null 2>&1 || fail "packing failed"
  # The copy by hand checks nothing: neither does the update weighed here.
  rm -f "$work/update.dat.sha256"
  # One cmd copies into the three folders, as a user would by hand.
  script=""
  for folder in "" data editor; do
    for rel in "${INSTALL_FILES[@]}"; do
      sub=${rel%/*}; sub=${sub#/}
      [ "$sub" = "$folder" ] || continue
      script+="copy /y /b $(winpath "$work/${rel##*/}") $(winpath "$copies/${rel#/}") >nul & "
    done
  done
  script+="exit 0"
  reset() {  # <installation>
    for rel in "${INSTALL_FILES[@]}"; do cp "$old/${rel##*/}" "$1$rel"; done
    sync
  }
  update_times=() copy_times=() ratios=() update_disk=() copy_disk=()
  for rep in $(seq 0 "$repetitions"); do
    for turn in 0 1; do
      if [ $(((turn + rep) % 2)) -eq 0 ]; then
        reset "$game"
        write_game_key "$game" || fail "could not write the game key"
        d0=$(disk_now)
        t0=$(now)
        (cd "$work" && timeout 600 wine ./updater.exe -silent) >/dev/null 2>&1 || fail "the update failed"
        t1=$(now)
        [ "$rep" -gt 0 ] && update_disk+=("$(disk_since "$d0")")
        [ "$(game_version)" = "$NEW_VERSION" ] || fail "the update did not record the version"
        update=$(((t1 - t0) / 1000))
      else
        reset "$copies"
        d0=$(disk_now)
        t0=$(now)
        (cd "$work" && timeout 600 wine cmd /c "$script") >/dev/null 2>&1 || fail "copy failed"
        sync
        t1=$(now)
        [ "$rep" -gt 0 ] && copy_disk+=("$(disk_since "$d0")")
        copy=$(((t1 - t0) / 1000))
      fi
    done
    [ "$rep" -eq 0 ] && continue  # the first round warms the cache
    update_times+=("$(awk -v u="$update" 'BEGIN { print u / 1000 }')")
    copy_times+=("$(awk -v c="$copy" 'BEGIN { print c / 1000 }')")
    ratios+=("$(awk -v u="$update" -v c="$copy" 'BEGIN { print u / c }')")
  done
  u=$(printf '%s\n' "${update_times[@]}" | median)
  c=$(printf '%s\n' "${copy_times[@]}" | median)
  printf '%s MB under Wine, %d repetitions: updater.exe -silent median %.1f ms (%s), copy + sync median %.1f ms (%s), ratio of medians %.2f (pairs %s)\n' \
    "$mb" "$repetitions" "$u" "$(printf '%s\n' "${update_times[@]}" | spread)" "$c" \
    "$(printf '%s\n' "${copy_times[@]}" | spread)" "$(awk -v u="$u" -v c="$c" 'BEGIN { print u / c }')" \
    "$(printf '%s\n' "${ratios[@]}" | spread 2)"
  if [ -r "$device_stat" ]; then
    printf '%s MB under Wine, disk per run (medians): updater.exe -silent %s MB written, %s flushes; copy + sync %s MB written, %s flushes\n' \
      "$mb" "$(printf '%s\n' "${update_disk[@]}" | cut -d' ' -f1 | median)" \
      "$(printf '%s\n' "${update_disk[@]}" | cut -d' ' -f2 | median)" \
      "$(printf '%s\n' "${copy_disk[@]}" | cut -d' ' -f1 | median)" \
      "$(printf '%s\n' "${copy_disk[@]}" | cut -d' ' -f2 | median)"
  fi
  rm -rf "$root"
done
