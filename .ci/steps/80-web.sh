#!/usr/bin/env bash
# The engine as WebAssembly (Debian's emscripten) and the page: built with
# the wasm preset, then under Node.js compared byte for byte with the native
# programs on the example, every file under tests/data and 500 generated
# inputs.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh emscripten nodejs
cmake --preset wasm >/dev/null
cmake --build build-wasm -j "$(nproc)"
# The native reference, as the first step of CI builds it.
cmake -S . -B build -DKAJIYAMA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build -j "$(nproc)" --target kajiyama kajiyama-batch

cases="$(mktemp -d)"
trap 'rm -rf "$cases"' EXIT
python3 tools/generate_cases.py "$cases" 500
node tests/wasm/compare_native.js --module build-wasm/web/kajiyama-web.js \
  --kajiyama build/kajiyama --batch build/kajiyama-batch \
  examples/hantan.dat tests/data "$cases"
