#!/usr/bin/env bash
# Builds that must never break, with warnings as errors: Release with GCC,
# and the whole tree (tests, benchmarks, fuzz targets) with clang. Each in its
# own build folder; nothing is run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

cmake -S . -B build-release-gcc -DCMAKE_BUILD_TYPE=Release -DUPDATER_WERROR=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
cmake --build build-release-gcc -j"$jobs"

CC=clang CXX=clang++ cmake -S . -B build-clang -DUPDATER_WERROR=ON -DUPDATER_FUZZ=ON
cmake --build build-clang -j"$jobs"
