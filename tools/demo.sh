#!/usr/bin/env bash
# Builds the program and opens its window from build/dist.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target updater
cd build/dist
exec ./updater
