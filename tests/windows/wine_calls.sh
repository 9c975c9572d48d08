#!/usr/bin/env bash
# What Wine cannot show but can trace. It keeps no access list as given (it
# maps one to Unix permissions and reads back the same list for every file),
# so the platform test that a replaced file keeps its old access list is
# skipped there; and its Restart Manager is a stub that names no holder.
# Wine's own trace shows the calls made and their arguments:
# - the replacement hands the old file's owner, group and access list (its
#   inheritance kept) to its new file, under the temporary name;
# - a run stopped by a held target asks the Restart Manager about that one
#   file, ends the session, and says "in use by another program" when no
#   holder is named.
set -uo pipefail
PLATFORM_TESTS=$1
INSTALL_TESTS=$2
fail() { echo "FAIL: $*"; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT

WINEDEBUG=trace+advapi wine "$PLATFORM_TESTS" \
  --gtest_filter='PendingFileWindows.TheReplacementKeepsTheOldFilesAccessList' >"$log" 2>&1 ||
  { tail -20 "$log"; fail "the platform test failed"; }
# SetNamedSecurityInfoW(name, SE_FILE_OBJECT = 1, information, owner, group, list, no SACL):
# owner, group and the list (7), not protected from the folder's entries (0x20000000).
calls=$(grep -c 'trace:advapi:SetNamedSecurityInfoW L".*\\\.club\.dat\.updating-[0-9]*" 1 536870919 [0-9A-F]* [0-9A-F]* [0-9A-F]* 0000000000000000$' "$log")
[ "$calls" -eq 4 ] || { grep SetNamedSecurityInfoW "$log"; fail "not one owner, group and access list set per new file"; }
grep 'trace:advapi:SetNamedSecurityInfoW' "$log" | grep -v 'club\.dat\.updating-' | grep -v 'club\.dat"' &&
  fail "an access list was set on another file"

WINEDEBUG=fixme+rstrtmgr wine "$INSTALL_TESTS" \
  --gtest_filter='Targets/WindowsWriteFault.StopsTheRunWhichResumesWithThatFile/held_open' >"$log" 2>&1 ||
  { tail -20 "$log"; fail "the install test failed"; }
sequence=$(grep -o 'rstrtmgr:Rm[A-Za-z]*' "$log" | tr '\n' ' ')
[ "$sequence" = "rstrtmgr:RmStartSession rstrtmgr:RmRegisterResources rstrtmgr:RmGetList rstrtmgr:RmEndSession " ] ||
  fail "Restart Manager calls: $sequence"
# One file, no applications, no services.
grep -q 'RmRegisterResources [-0-9]*, 1, [0-9A-F]*, 0, 0000000000000000, 0, 0000000000000000 stub' "$log" ||
  fail "not one file registered"
echo PASS
