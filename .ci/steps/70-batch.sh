#!/usr/bin/env bash
# kajiyama-batch end to end on the example: its report is the golden one,
# and its hydrograph renders (rsvg-convert) to a PNG that holds a picture.
set -euo pipefail
tools/install-deps.sh librsvg2-bin
cmake -S . -B build -DKAJIYAMA_WARNINGS_AS_ERRORS=ON
cmake --build build -j "$(nproc)" --target kajiyama-batch
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/kajiyama-batch run --svg --csv --json --out-dir "$out" \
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

# Many runs at once under ThreadSanitizer: the threads share no run state.
cmake -S . -B build-tsan -DKAJIYAMA_WARNINGS_AS_ERRORS=ON \
  -DKAJIYAMA_SANITIZE_THREAD=ON -DKAJIYAMA_BENCHMARKS=OFF
cmake --build build-tsan -j "$(nproc)" --target kajiyama-batch
for i in $(seq 1 24); do cp tests/data/largest.dat "$out/w$i.dat"; done
TSAN_OPTIONS="halt_on_error=1" build-tsan/kajiyama-batch run \
  --jobs 8 --quiet --csv --json --svg --out-dir "$out/tsan" \
  "$out"/w*.dat examples/hantan.dat
