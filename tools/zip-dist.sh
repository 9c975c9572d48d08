#!/usr/bin/env bash
# Packs a build's ready-to-run folder into a zip whose files sit in a folder
# "updater": the Windows distribution (tools/build-windows.sh). The folder
# is built first (its target "dist": the program, the fonts, the readme and
# the licences, nothing else).
# Usage: zip-dist.sh <build folder> <zip file>
set -euo pipefail
build=$(realpath "$1")
zip_file=$(realpath -m "$2")
cmake --build "$build" --target dist
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp -r "$build/dist" "$staging/updater"
rm -f "$zip_file"
(cd "$staging" && zip -qr -X "$zip_file" updater)
