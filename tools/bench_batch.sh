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

mkdir -p "$work/in" "$work/console"
for ((i = 0; i < count; ++i)); do
  cp tests/data/largest.dat "$work/in/$(printf 'w%04d' "$i").dat"
done
inputs=("$work"/in/*.dat)

# Wall-clock seconds, CPU seconds (user + system, children included) and
# peak resident set in kB of a command, from GNU time.
measure() {
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > /dev/null
  read -r wall user system peak < "$work/time"
  echo "$wall $(python3 -c "print($user + $system)") $peak"
}

export console work
read -r consoleWall consoleCpu _ < <(measure bash -c '
  for input in "$work"/in/*.dat; do
    name=$(basename "$input" .dat)
    printf "%s\n%s\n" "$input" "$work/console/$name.out" | "$console"
  done')
read -r oneWall oneCpu onePeak < <(measure "$batch" run --quiet --jobs 1 \
  --out-dir "$work/one" "${inputs[@]}")
read -r allWall allCpu allPeak < <(measure "$batch" run --quiet \
  --jobs "$cores" --out-dir "$work/all" "${inputs[@]}")

# Every report the same as the console program's.
diff -rq "$work/console" "$work/one" > /dev/null
diff -rq "$work/console" "$work/all" > /dev/null

rm -rf "$work/one"
read -r _ _ smallPeak < <(measure "$batch" run --quiet --jobs 1 \
  --out-dir "$work/one" "${inputs[@]:0:10}")

python3 - "$count" "$cores" "$consoleWall" "$consoleCpu" "$oneWall" "$oneCpu" \
  "$allWall" "$allCpu" "$onePeak" "$allPeak" "$smallPeak" "$(cut -d' ' -f1 /proc/loadavg)" <<'PY'
import sys
count, cores = int(sys.argv[1]), int(sys.argv[2])
cw, cc, ow, oc, aw, ac = map(float, sys.argv[3:9])
one_peak, all_peak, small_peak = map(int, sys.argv[9:12])
load = sys.argv[12]
print(f"{count} runs of tests/data/largest.dat, {cores} cores, load average {load}")
print(f"  console program, one process each: {count / cw:8.1f} runs/s, {1000 * cc / count:.2f} ms CPU a run")
print(f"  kajiyama-batch --jobs 1:           {count / ow:8.1f} runs/s, {1000 * oc / count:.2f} ms CPU a run"
      f"  ({cw / ow:.1f}x the console program's throughput, {cc / oc:.1f}x in CPU time)")
print(f"  kajiyama-batch --jobs {cores}:{' ' * (13 - len(str(cores)))}{count / aw:8.1f} runs/s"
      f"  ({ow / aw:.1f}x --jobs 1, {ow / aw / cores:.2f} x cores)")
print(f"  peak memory: {one_peak} kB (--jobs 1), {all_peak} kB (--jobs {cores}); 10 inputs: {small_peak} kB")
PY
