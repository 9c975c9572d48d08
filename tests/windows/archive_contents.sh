#!/usr/bin/env bash
# The Windows zip as tools/build-windows.sh makes it (tools/zip-dist.sh):
# exactly the program, the seven fonts, the readme and the licences, in a
# folder "updater"; the readme has Windows line ends and names the log's
# place; the licences hold GCC's runtime exception and winpthreads' notice;
# the program's version record names its maker and copyright.
# Usage: archive_contents.sh <Windows build folder>
set -uo pipefail
build=$(realpath "$1")
top=$(realpath "$(dirname "$0")/../..")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$top/tools/zip-dist.sh" "$build" "$WORK/updater-windows.zip" >"$WORK/build.log" 2>&1 ||
  fail "zip-dist.sh failed: $(cat "$WORK/build.log")"
grep -qE "Built target (test_|game_key_tool|win32_backend_probe)" "$WORK/build.log" &&
  fail "packing built more than it packs"
cmake -E tar tf "$WORK/updater-windows.zip" | sed 's:/$::' | sort >"$WORK/listed"
sort >"$WORK/expected" <<'LIST'
updater
updater/FONTS-LICENSE.txt
updater/LICENSE
updater/README.txt
updater/RUNTIME-LICENSE.txt
updater/arial_14.fnt
updater/arial_16.fnt
updater/arial_18.fnt
updater/arial_narrow_10.fnt
updater/arial_narrow_11.fnt
updater/trade_cond_24_bold.fnt
updater/trade_cond_28_bold.fnt
updater/updater.exe
LIST
diff "$WORK/expected" "$WORK/listed" >&2 || fail "the zip holds other files"

mkdir "$WORK/out" && (cd "$WORK/out" && cmake -E tar xf "$WORK/updater-windows.zip")
readme=$WORK/out/updater/README.txt
grep -qF '%LOCALAPPDATA%\Stadiora 01-02 Update\updater.log' "$readme" || fail "the readme does not name the log"
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "the readme's lines do not all end in CR LF"
licence=$WORK/out/updater/RUNTIME-LICENSE.txt
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$licence" || fail "no GCC runtime exception"
grep -q "^Files: mingw-w64-libraries/winpthreads/\*" "$licence" || fail "no winpthreads notice"
# The version record names the maker and the copyright (UTF-16 strings).
strings -el "$WORK/out/updater/updater.exe" >"$WORK/strings"
for value in CompanyName "the updater authors" LegalCopyright \
             "Copyright (c) the updater authors. MIT licence." ProductName; do
  grep -qxF "$value" "$WORK/strings" || fail "the version record lacks '$value'"
done
echo "zip contents: ok"
