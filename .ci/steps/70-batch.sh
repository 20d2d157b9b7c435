#!/usr/bin/env bash
# kajiyama-batch end to end on the example: its report is the golden one,
# and its hydrograph renders (rsvg-convert) to a PNG that holds a picture.
set -euo pipefail
if ! command -v rsvg-convert > /dev/null; then
  apt-get update && apt-get install -y librsvg2-bin
fi
cmake -S . -B build -DKAJIYAMA_WARNINGS_AS_ERRORS=ON
cmake --build build -j "$(nproc)" --target kajiyama-batch
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/src/batch/kajiyama-batch run --svg --csv --json --out-dir "$out" \
  examples/hantan.dat
cmp "$out/hantan.out" examples/hantan.out
rsvg-convert -o "$out/hantan.png" "$out/hantan.svg"
size=$(stat -c %s "$out/hantan.png")
echo "hantan.png: ${size} bytes"
test "$size" -gt 20000
if command -v python3 > /dev/null; then
  python3 tools/png_check.py "$out/hantan.png" 900 700 16
else
  echo "python3 missing: the colours of the PNG are not counted"
fi
