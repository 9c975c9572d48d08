#!/usr/bin/env bash
# The Linux archive as `cpack` makes it: exactly the program, the seven
# fonts, the readme and the licences, in one folder; the readme names the
# log's place and every exit code.
set -uo pipefail
build=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$WORK" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
archives=("$WORK"/updater-*-Linux.tar.gz)
[ "${#archives[@]}" -eq 1 ] && [ -f "${archives[0]}" ] || fail "no archive: $(ls "$WORK")"
folder=$(basename "${archives[0]}" .tar.gz)
tar tzf "${archives[0]}" | sort >"$WORK/listed"
sort >"$WORK/expected" <<LIST
$folder/FONTS-LICENSE.txt
$folder/LICENSE
$folder/README.txt
$folder/RUNTIME-LICENSE.txt
$folder/arial_14.fnt
$folder/arial_16.fnt
$folder/arial_18.fnt
$folder/arial_narrow_10.fnt
$folder/arial_narrow_11.fnt
$folder/trade_cond_24_bold.fnt
$folder/trade_cond_28_bold.fnt
$folder/updater
LIST
diff "$WORK/expected" "$WORK/listed" >&2 || fail "the archive holds other files"
# Only the shipped folder was built: no test or benchmark target ran.
grep -q "Built target dist" "$WORK/cpack.log" || fail "cpack did not build the folder"
grep -qE "Built target (test_|bench_|fs_shutdown)" "$WORK/cpack.log" && fail "cpack built more than it packs"

mkdir "$WORK/out" && tar xzf "${archives[0]}" -C "$WORK/out"
readme=$WORK/out/$folder/README.txt
grep -qF '$XDG_STATE_HOME/updater/updater.log' "$readme" || fail "the readme does not name the log"
for code in 0 1 2 3 4; do grep -qE "^    $code  [a-z]" "$readme" || fail "the readme lacks exit code $code"; done
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$WORK/out/$folder/RUNTIME-LICENSE.txt" ||
  fail "the runtime licence lacks GCC's exception"
echo "archive contents: ok"
