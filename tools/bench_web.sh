#!/usr/bin/env bash
# The WebAssembly engine's speed and size: one run of tests/data/largest.dat
# under Node.js (kajiyama-web.js run(), which also makes the CSV tables, the
# JSON, the hydrograph and the check's findings; mean of 20) against the
# native build in process (kajiyama-batch run -j 1 on 20 copies, one
# process, per run: the run alone, and with --csv --json --svg), measured in
# the same run; and the module's size, gzip -9.
#   tools/bench_web.sh [BUILD-WASM] [BUILD]
set -euo pipefail
wasm="${1:-build-wasm}"
native="${2:-build}"
module="$(realpath "$wasm/web/kajiyama-web.js")"
input=tests/data/largest.dat
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for i in $(seq 1 20); do cp "$input" "$scratch/w$i.dat"; done
per_run_us() {
  local start
  start=$(date +%s%N)
  "$native/kajiyama-batch" run -j 1 -q "$@" "$scratch"/w*.dat
  echo $(( ($(date +%s%N) - start) / 20000 ))
}
native_us=$(per_run_us)
outputs_us=$(per_run_us --csv --json --svg)
wasm_us=$(node -e "
const fs = require('fs');
require('$module')().then((k) => {
  const bytes = fs.readFileSync('$input');
  k.run('largest.dat', bytes);
  const start = process.hrtime.bigint();
  for (let i = 0; i < 20; ++i) k.run('largest.dat', bytes);
  console.log(Math.round(Number(process.hrtime.bigint() - start) / 20e3));
});")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
echo "node (wasm):     ${wasm_us} µs per run (run(), with its outputs)"
echo "native:          ${native_us} µs per run (kajiyama-batch run, in one process): $(ratio "$wasm_us" "$native_us")×"
echo "native, outputs: ${outputs_us} µs per run (run --csv --json --svg): $(ratio "$wasm_us" "$outputs_us")×"
echo "kajiyama-web.js: $(stat -c %s "$module") bytes," \
     "$(gzip -9 -c "$module" | wc -c) gzip -9"
