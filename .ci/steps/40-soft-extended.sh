#!/usr/bin/env bash
# The software extended type on this machine: a native build with
# KAJIYAMA_SOFT_EXTENDED=ON and its whole suite, which includes the check of
# the software type against the x87 hardware on a million operations of
# each kind.
set -euo pipefail
tools/install-deps.sh
cmake -S . -B build-soft-extended -DKAJIYAMA_WARNINGS_AS_ERRORS=ON \
  -DKAJIYAMA_SOFT_EXTENDED=ON -DKAJIYAMA_BENCHMARKS=OFF
cmake --build build-soft-extended -j "$(nproc)"
ctest --test-dir build-soft-extended --output-on-failure -j "$(nproc)"
