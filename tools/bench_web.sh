#!/usr/bin/env bash
# The WebAssembly engine's speed and size: one run of tests/data/largest.dat
# under Node.js (kajiyama-web.js run(), mean of 20) against the native
# build in process (kajiyama-batch run -j 1 on 20 copies, one process,
# per run), measured in the same run; and the module's size, gzip -9.
#   tools/bench_web.sh [BUILD-WASM] [BUILD]
set -euo pipefail
wasm="${1:-build-wasm}"
native="${2:-build}"
module="$(realpath "$wasm/web/kajiyama-web.js")"
input=tests/data/largest.dat
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for i in $(seq 1 20); do cp "$input" "$scratch/w$i.dat"; done
start=$(date +%s%N)
"$native/kajiyama-batch" run -j 1 -q "$scratch"/w*.dat
native_us=$(( ($(date +%s%N) - start) / 20000 ))
node -e "
const fs = require('fs');
require('$module')().then((k) => {
  const bytes = fs.readFileSync('$input');
  k.run('largest.dat', bytes);
  const start = process.hrtime.bigint();
  for (let i = 0; i < 20; ++i) k.run('largest.dat', bytes);
  const ms = Number(process.hrtime.bigint() - start) / 20e6;
  console.log('node (wasm): ' + ms.toFixed(2) + ' ms per run');
});"
echo "native:      ${native_us} µs per run (kajiyama-batch run, in one process)"
echo "kajiyama-web.js: $(stat -c %s "$module") bytes," \
     "$(gzip -9 -c "$module" | wc -c) gzip -9"
