#!/usr/bin/env bash
# Fails when a C or C++ file of the tree is not laid out as .clang-format
# says, naming the files (clang-format -i FILE... lays them out).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null ||
                     find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' -o -name '*.c')
drift=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning.*/\1/p' | sort -u)
if [ -n "$drift" ]; then
  echo "Not laid out as .clang-format says (clang-format -i these):"
  echo "$drift"
  exit 1
fi
echo "All ${#files[@]} C and C++ files laid out as .clang-format says."
