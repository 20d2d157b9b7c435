#!/usr/bin/env bash
# Throughput of kajiyama-batch against the console program: N runs of
# tests/data/largest.dat (default 1000) as N processes of kajiyama, then
# through one `kajiyama-batch run --jobs 1`, then with --jobs equal to the
# cores. Prints runs per second, the ratios and the batch's peak memory.
#
#   tools/bench_batch.sh [BUILD_DIR] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
count=${2:-1000}
console="$PWD/${build}/kajiyama"
batch="$PWD/${build}/src/batch/kajiyama-batch"
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/in" "$work/console" "$work/one" "$work/all"
for ((i = 0; i < count; ++i)); do
  cp tests/data/largest.dat "$work/in/$(printf 'w%04d' "$i").dat"
done
inputs=("$work"/in/*.dat)

now() { date +%s.%N; }
rate() { python3 -c "print(f'{$1 / ($3 - $2):.1f}')"; }
# Peak resident set in kB of a command, from GNU time.
peak() { /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null && cat "$work/peak"; }

start=$(now)
for input in "${inputs[@]}"; do
  name=$(basename "$input" .dat)
  printf '%s\n%s\n' "$input" "$work/console/$name.out" | "$console" > /dev/null
done
end=$(now)
consoleRate=$(rate "$count" "$start" "$end")

start=$(now)
onePeak=$(peak "$batch" run --quiet --jobs 1 --out-dir "$work/one" "${inputs[@]}")
end=$(now)
oneRate=$(rate "$count" "$start" "$end")

start=$(now)
allPeak=$(peak "$batch" run --quiet --jobs "$cores" --out-dir "$work/all" "${inputs[@]}")
end=$(now)
allRate=$(rate "$count" "$start" "$end")

# Every report the same as the console program's.
diff -rq "$work/console" "$work/one" > /dev/null
diff -rq "$work/console" "$work/all" > /dev/null

smallPeak=$(peak "$batch" run --quiet --jobs 1 --out-dir "$work/one" "${inputs[@]:0:10}")

python3 - "$count" "$cores" "$consoleRate" "$oneRate" "$allRate" "$onePeak" "$allPeak" "$smallPeak" <<'PY'
import sys
count, cores = int(sys.argv[1]), int(sys.argv[2])
console, one, every = map(float, sys.argv[3:6])
one_peak, all_peak, small_peak = map(int, sys.argv[6:9])
print(f"{count} runs of tests/data/largest.dat, {cores} cores")
print(f"  console program, one process each: {console:8.1f} runs/s")
print(f"  kajiyama-batch --jobs 1:           {one:8.1f} runs/s  ({one / console:.1f}x the console program)")
print(f"  kajiyama-batch --jobs {cores}:{' ' * (13 - len(str(cores)))}{every:8.1f} runs/s  ({every / one:.1f}x --jobs 1, {every / one / cores:.2f} x cores)")
print(f"  peak memory: {one_peak} kB (--jobs 1), {all_peak} kB (--jobs {cores}); 10 inputs: {small_peak} kB")
PY
