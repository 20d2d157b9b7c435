#!/usr/bin/env bash
# The in-process run of the largest input against its file calls alone:
# BM_LargestRunInProcess/fresh:1 (a whole run, each creating its report)
# over BM_LargestRunFileCalls (the same opens, reads and writes and nothing
# else), the two interleaved at random in REPETITIONS rounds, the ratio the
# median of the rounds' own ratios.
#
#   tools/in-process-pairing.sh [-r REPETITIONS] [KAJIYAMA_BENCH]
#
# Defaults: 30 repetitions; build-bench/bench/kajiyama_bench (the preset
# bench, configured and built when it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=30
while getopts "r:" option; do
  case "${option}" in
    r) repetitions="${OPTARG}" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
bench=${1:-build-bench/bench/kajiyama_bench}
if [ $# -eq 0 ] && [ ! -x "$bench" ]; then
  cmake --preset bench >/dev/null
  cmake --build build-bench -j 4 --target kajiyama_bench >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --benchmark_filter='^BM_LargestRun(InProcess/fresh:1|FileCalls)$' \
  --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 \
  --benchmark_format=json --benchmark_out="$work/runs.json" \
  --benchmark_out_format=json >/dev/null

python3 - "$work/runs.json" <<'PY'
import json, statistics, sys
times = {}  # benchmark -> {repetition: time in µs}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run["run_type"] != "iteration":
        continue
    name = run["run_name"]
    times.setdefault(name, {})[run["repetition_index"]] = run["real_time"]
run = times["BM_LargestRunInProcess/fresh:1"]
floor = times["BM_LargestRunFileCalls"]
ratios = sorted(run[i] / floor[i] for i in run if i in floor)
print(f"{len(ratios)} rounds: BM_LargestRunInProcess/fresh:1 "
      f"{statistics.median(run.values()):.1f} us, BM_LargestRunFileCalls "
      f"{statistics.median(floor.values()):.1f} us (medians)")
print(f"in process over its file calls: {statistics.median(ratios):.3f}x "
      f"(median of the rounds' ratios; p10 {ratios[len(ratios) // 10]:.3f}x,"
      f" p90 {ratios[len(ratios) * 9 // 10]:.3f}x)")
PY
