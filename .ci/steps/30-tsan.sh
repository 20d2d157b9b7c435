#!/usr/bin/env bash
# Whole runs at once on threads, under ThreadSanitizer: the runs share no
# state, so no data race may show.
set -euo pipefail
cmake -S . -B build-tsan -DKAJIYAMA_WARNINGS_AS_ERRORS=ON \
  -DKAJIYAMA_SANITIZE_THREAD=ON -DKAJIYAMA_BENCHMARKS=OFF
cmake --build build-tsan -j "$(nproc)" --target kajiyama kajiyama_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  build-tsan/tests/kajiyama_tests --gtest_filter='ConcurrentRuns.*:RunFiles.*'
