#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed time on a scratch
# copy of its seed corpus, so nothing the fuzzer finds is written into the
# repository. Prints per target: executions, coverage (cov and ft of
# libFuzzer's last status line) and the crashes found, whose inputs stay in
# build-fuzz/fuzz-run/<target>/artifacts/.
#
#   tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60, all)
#
# FUZZ_SANITIZERS=undefined builds without AddressSanitizer (in
# build-fuzz-undefined), about twice as many executions a second; FUZZ_FLAGS
# adds libFuzzer options, e.g. FUZZ_FLAGS="-entropic=0 -max_len=2048" for a
# long count of executions.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

seconds="${1:-60}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(fuzz_numeric_input fuzz_text_input fuzz_fixed_output fuzz_layout
           fuzz_whole_run fuzz_batch)
fi

sanitizers="${FUZZ_SANITIZERS:-address,undefined}"
build=build-fuzz
if [ "$sanitizers" != address,undefined ]; then
  build="build-fuzz-${sanitizers//,/-}"
fi
read -r -a flags <<<"${FUZZ_FLAGS:-}"

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKAJIYAMA_FUZZERS=ON \
  -DKAJIYAMA_FUZZ_SANITIZERS="$sanitizers" \
  -DKAJIYAMA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

failed=0
printf '%-20s %12s %8s %8s %8s\n' target executions cov ft crashes
for target in "${targets[@]}"; do
  work="$root/$build/fuzz-run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
  cp "$root/fuzz/corpus/$target"/* "$work/corpus/"
  # Absolute paths: a target may change its working directory at start.
  status=0
  (cd "$work" && TMPDIR="$work/tmp" "$root/$build/fuzz/$target" "${flags[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" >"$work/log" 2>&1) || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" |
               tail -n 1)
  last=$(grep -E '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "$work/log" | tail -n 1 ||
         true)
  if [ -z "$executions" ]; then  # no final stats after a crash
    executions=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
  fi
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  crashes=$(find "$work/artifacts" -type f | wc -l)
  printf '%-20s %12s %8s %8s %8s\n' "$target" "${executions:-?}" \
    "${cov:-?}" "${ft:-?}" "$crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    echo "  $target stopped with status $status; log: $work/log" >&2
    find "$work/artifacts" -type f -exec echo "  input: {}" \; >&2
  fi
done
exit "$failed"
