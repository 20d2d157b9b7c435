#!/usr/bin/env bash
# The engine as WebAssembly (Debian's emscripten) and the page: built with
# the wasm preset; under Node.js compared byte for byte with the native
# programs on the example, every file under tests/data (the ties of the
# software extended type among them) and 500 generated inputs; then the
# page in Debian's chromium, driven by playwright-core (tests/web, `npm ci`
# from its lock file; no browser is downloaded).
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh emscripten nodejs chromium fonts-nanum
if ! command -v npm > /dev/null; then tools/install-deps.sh npm; fi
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
  --jobs "$(nproc)" examples/hantan.dat tests/data "$cases"

if [ ! -d tests/web/node_modules ]; then
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
# The wasm build registers the browser test once node, npm and chromium
# are there.
cmake build-wasm >/dev/null
ctest --test-dir build-wasm -L browser --no-tests=error --output-on-failure
