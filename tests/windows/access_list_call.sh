#!/usr/bin/env bash
# Wine keeps no access list as given (it maps one to Unix permissions and
# reads back the same list for every file), so the platform test that a
# replaced file keeps its old access list is skipped there. This shows the
# part Wine can: the replacement hands the old file's owner, group and access
# list (with its inheritance kept) to its new file, under the temporary name,
# before that file is moved over the target. Wine's own trace of the call says so.
set -uo pipefail
TESTS=$1
fail() { echo "FAIL: $*"; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
WINEDEBUG=trace+advapi wine "$TESTS" --gtest_filter='PendingFileWindows.TheReplacementKeepsTheOldFilesAccessList' \
  >"$log" 2>&1 || { tail -20 "$log"; fail "the test program failed"; }
grep -q "PASSED\|SKIPPED" "$log" || fail "the test did not run"
# SetNamedSecurityInfoW(name, SE_FILE_OBJECT = 1, information, owner, group, list, no SACL):
# owner, group and the list (7), not protected from the folder's entries (0x20000000).
calls=$(grep -c 'trace:advapi:SetNamedSecurityInfoW L".*\\\\\.club\.dat\.updating-[0-9]*" 1 536870919 [0-9A-F]* [0-9A-F]* [0-9A-F]* 0000000000000000$' "$log")
[ "$calls" -ge 1 ] || { grep SetNamedSecurityInfoW "$log"; fail "no owner, group and access list set on the new file"; }
grep 'trace:advapi:SetNamedSecurityInfoW' "$log" | grep -v 'club\.dat\.updating-' | grep -v 'club\.dat"' &&
  fail "an access list was set on another file"
echo PASS
