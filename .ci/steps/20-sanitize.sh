#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cmake -S . -B build-sanitize -DKAJIYAMA_WARNINGS_AS_ERRORS=ON -DKAJIYAMA_SANITIZE=ON -DKAJIYAMA_BENCHMARKS=OFF
cmake --build build-sanitize -j "$(nproc)"
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
