#!/usr/bin/env bash
# Throughput of kajiyama-batch against the console program: N runs of
# tests/data/largest.dat (default 1000) as N processes of kajiyama, then
# through one `kajiyama-batch run --jobs 1`, then with --jobs equal to the
# cores. Prints runs per second, the ratios, the batch's peak memory and,
# for the scaling, the machine's own ceiling: how a loop that only computes
# scales over the cores. Each is the median of ROUNDS runs (default 5).
#
#   [ROUNDS=R] tools/bench_batch.sh [BUILD_DIR] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
count=${2:-1000}
console="$PWD/${build}/kajiyama"
batch="$PWD/${build}/src/batch/kajiyama-batch"
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/in" "$work/answers" "$work/console"
for ((i = 0; i < count; ++i)); do
  name=$(printf 'w%04d' "$i")
  cp tests/data/largest.dat "$work/in/$name.dat"
  # The console program's two answers, ready in a file, so that each of its
  # runs costs one process and nothing else: no subshell feeding a pipe.
  printf '%s\n%s\n' "$work/in/$name.dat" "$work/console/$name.out" \
    > "$work/answers/$name"
done
inputs=("$work"/in/*.dat)

# Wall-clock seconds (the median of ROUNDS runs, timed to the microsecond),
# CPU seconds (user + system, children included) and peak resident set in kB
# of the median run of a command. OUT, when given, is removed before each
# run, so that every run writes new files.
rounds=${ROUNDS:-5}
measure() {
  local out=$1
  shift
  for ((round = 0; round < rounds; ++round)); do
    [ -n "$out" ] && rm -rf "$out"
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" > /dev/null
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(cat "$work/time")"
  done | sort -n | sed -n "$(( (rounds + 1) / 2 ))p" |
    python3 -c 'import sys; w, u, s, m = sys.stdin.read().split(); print(int(w) / 1e6, float(u) + float(s), m)'
}

export console work
read -r consoleWall consoleCpu _ < <(measure "" bash -c '
  for answers in "$work"/answers/*; do
    "$console" < "$answers"
  done')
read -r oneWall oneCpu onePeak < <(measure "$work/one" "$batch" run --quiet \
  --jobs 1 --out-dir "$work/one" "${inputs[@]}")
read -r allWall allCpu allPeak < <(measure "$work/all" "$batch" run --quiet \
  --jobs "$cores" --out-dir "$work/all" "${inputs[@]}")

# Every report the same as the console program's.
diff -rq "$work/console" "$work/one" > /dev/null
diff -rq "$work/console" "$work/all" > /dev/null

read -r _ _ smallPeak < <(measure "$work/one" "$batch" run --quiet --jobs 1 \
  --out-dir "$work/one" "${inputs[@]:0:10}")

# The machine's own ceiling for the scaling: a loop that only computes, once
# alone and then as many copies at once as there are cores. No file, no
# system call, no shared memory: what it loses is what the cores lose to
# each other (shared caches, a host that runs other guests).
spin() {
  local i
  for ((i = 0; i < 60000; ++i)); do :; done
}
export -f spin
read -r spinOneWall _ _ < <(measure "" bash -c spin)
read -r spinAllWall _ _ < <(measure "" bash -c '
  for ((c = 0; c < '"$cores"'; ++c)); do spin & done
  wait')

python3 - "$count" "$cores" "$consoleWall" "$consoleCpu" "$oneWall" "$oneCpu" \
  "$allWall" "$allCpu" "$onePeak" "$allPeak" "$smallPeak" "$(cut -d' ' -f1 /proc/loadavg)" \
  "$spinOneWall" "$spinAllWall" <<'PY'
import sys
count, cores = int(sys.argv[1]), int(sys.argv[2])
cw, cc, ow, oc, aw, ac = map(float, sys.argv[3:9])
one_peak, all_peak, small_peak = map(int, sys.argv[9:12])
load = sys.argv[12]
spin_one, spin_all = map(float, sys.argv[13:15])
print(f"{count} runs of tests/data/largest.dat, {cores} cores, load average {load}")
print(f"  console program, one process each: {count / cw:8.1f} runs/s, {1000 * cc / count:.2f} ms CPU a run")
print(f"  kajiyama-batch --jobs 1:           {count / ow:8.1f} runs/s, {1000 * oc / count:.2f} ms CPU a run"
      f"  ({cw / ow:.1f}x the console program's throughput, {cc / oc:.1f}x in CPU time)")
print(f"  kajiyama-batch --jobs {cores}:{' ' * (13 - len(str(cores)))}{count / aw:8.1f} runs/s"
      f"  ({ow / aw:.1f}x --jobs 1, {ow / aw / cores:.2f} x cores)")
print(f"  a loop that only computes, {cores} copies against 1:"
      f"{' ' * (10 - len(str(cores)))}{cores * spin_one / spin_all:.1f}x  ({spin_one / spin_all:.2f} x cores: the machine's ceiling)")
print(f"  peak memory: {one_peak} kB (--jobs 1), {all_peak} kB (--jobs {cores}); 10 inputs: {small_peak} kB")
PY
