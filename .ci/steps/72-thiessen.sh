#!/usr/bin/env bash
# kajiyama-batch thiessen on the example, as docs/workflow.md has it: the
# gauges and the made-up boundary give the Thiessen areas, which go into the
# rainfall table's input data file; check finds nothing, the run succeeds
# with the new areas, and the map renders to a PNG that holds a picture.
set -euo pipefail
tools/install-deps.sh librsvg2-bin
cmake -S . -B build -DKAJIYAMA_WARNINGS_AS_ERRORS=ON
cmake --build build -j "$(nproc)" --target kajiyama-batch
[ -x build/kajiyama-batch-thiessen ] ||
  { echo "72-thiessen: kajiyama-batch thiessen was not built" >&2; exit 1; }
batch=build/kajiyama-batch
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$batch" convert --from-csv examples/hantan_rain.csv \
  --watershed-name "HANTAN RIVER AT HANTAN BRIDGE 한탄강 한탄교" \
  --watershed-area 2443.7 --k 0.35 "$out/hantan.dat"
"$batch" thiessen --stations examples/hantan_gauges.csv \
  --boundary examples/hantan_basin.geojson --csv "$out/areas.csv" \
  --svg "$out/thiessen.svg" --write "$out/hantan.dat"
"$batch" check "$out/hantan.dat"
"$batch" run --out-dir "$out/run" "$out/hantan.dat"
grep -q "2442.31" "$out/run/hantan.out"
rsvg-convert -o "$out/thiessen.png" "$out/thiessen.svg"
size=$(stat -c %s "$out/thiessen.png")
echo "thiessen.png: ${size} bytes"
test "$size" -gt 20000
