#!/usr/bin/env bash
# The DLLs updater.exe imports, as its import table names them (objdump -p),
# are all KnownDLLs, which the loader takes from the system folder whatever
# lies beside the program. Any other DLL would be looked for in the program's
# folder first (most often the player's Downloads folder) and run there as
# administrator; those are loaded from the system folder through the Win32
# layer's table (platform/win32/system_libraries.h) instead. A program that
# delay-loads a DLL has a delay-import table, which must be empty too.
# Usage: known_dll_imports.sh <objdump> <updater.exe>
set -uo pipefail
objdump=$1
exe=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

KNOWN_DLLS=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll msvcrt.dll)

headers=$("$objdump" -p "$exe") || fail "$objdump could not read $exe"
mapfile -t imported < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
# The table is read: the program imports kernel32 at least.
[[ " ${imported[*]} " == *" kernel32.dll "* ]] || fail "no kernel32.dll among the imports read: ${imported[*]}"
others=()
for dll in "${imported[@]}"; do
  [[ " ${KNOWN_DLLS[*]} " == *" $dll "* ]] || others+=("$dll")
done
[ "${#others[@]}" -eq 0 ] || fail "updater.exe imports DLLs that are not KnownDLLs: ${others[*]}"
# objdump prints the delay-import directory's entry; its size must be zero.
grep -qE '^Entry d [0-9a-f]+ 0+ Delay Import Directory' <<<"$headers" ||
  fail "updater.exe has a delay-import table: $(grep 'Delay Import' <<<"$headers")"
echo "PASS (imports: ${imported[*]})"
