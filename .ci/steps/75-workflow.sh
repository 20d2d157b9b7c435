#!/usr/bin/env bash
# The real-data workflow of docs/workflow.md on the example: the rainfall
# table converts to hantan.dat byte for byte, check finds nothing, evaluate
# and calibrate run against the synthetic observed flows, the fitted file
# checks clean, and the comparison's picture, the hydrograph with the
# observed flows and the profile of NSE over K render.
set -euo pipefail
tools/install-deps.sh librsvg2-bin
cmake -S . -B build -DKAJIYAMA_WARNINGS_AS_ERRORS=ON
cmake --build build -j "$(nproc)" --target kajiyama-batch
batch=build/kajiyama-batch
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$batch" convert --from-csv examples/hantan_rain.csv \
  --watershed-name "HANTAN RIVER AT HANTAN BRIDGE 한탄강 한탄교" \
  --watershed-area 2443.7 --k 0.35 "$out/hantan.dat"
cmp "$out/hantan.dat" examples/hantan.dat
"$batch" check "$out/hantan.dat"
"$batch" evaluate "$out/hantan.dat" \
  --observed examples/hantan_observed_synthetic.csv --svg "$out/evaluation.svg" \
  --hydrograph "$out/observed.svg"
"$batch" calibrate "$out/hantan.dat" \
  --observed examples/hantan_observed_synthetic.csv --write "$out/fitted.dat"
"$batch" check "$out/fitted.dat"
"$batch" calibrate "$out/hantan.dat" \
  --observed examples/hantan_observed_synthetic.csv --period 1981-1986 \
  --validate 1987-1992 --profile-csv "$out/k.csv" --profile-svg "$out/k.svg"
rsvg-convert -o "$out/k.png" "$out/k.svg"
test "$(stat -c %s "$out/k.png")" -gt 20000
rsvg-convert -o "$out/observed.png" "$out/observed.svg"
size=$(stat -c %s "$out/observed.png")
echo "observed.png: ${size} bytes"
test "$size" -gt 20000
rsvg-convert -o "$out/evaluation.png" "$out/evaluation.svg"
python3 tools/png_check.py "$out/evaluation.png" 900 700 16
