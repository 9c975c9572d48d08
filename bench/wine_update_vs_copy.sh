#!/usr/bin/env bash
# The Windows build's whole update under Wine against what a user would do by
# hand: `updater.exe -silent` against cmd's `copy` of the same 46 files into
# the same layout (one cmd) followed by `sync`, both starting from old files
# of the new files' sizes, warm cache, clean disk, taking turns (the package
# without its checksum file, as copy checks nothing). Prints min,
# median and max of each and the ratio of the medians with its spread pair
# by pair. Both pay Wine's start of one program.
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
  update_times=() copy_times=() ratios=()
  for rep in $(seq 0 "$repetitions"); do
    for turn in 0 1; do
      if [ $(((turn + rep) % 2)) -eq 0 ]; then
        reset "$game"
        write_game_key "$game" || fail "could not write the game key"
        t0=$(now)
        (cd "$work" && timeout 600 wine ./updater.exe -silent) >/dev/null 2>&1 || fail "the update failed"
        t1=$(now)
        [ "$(game_version)" = "$NEW_VERSION" ] || fail "the update did not record the version"
        update=$(((t1 - t0) / 1000))
      else
        reset "$copies"
        t0=$(now)
        (cd "$work" && timeout 600 wine cmd /c "$script") >/dev/null 2>&1 || fail "copy failed"
        sync
        t1=$(now)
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
  rm -rf "$root"
done
