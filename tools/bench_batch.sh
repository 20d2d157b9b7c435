#!/usr/bin/env bash
# Throughput of kajiyama-batch against the console program: N runs of
# tests/data/largest.dat (default 1000) as N processes of kajiyama started
# one after another by a small program (tools/spawn_each.cpp: no shell in
# the loop), then through one `kajiyama-batch run --jobs 1`, the same with
# --csv --json --svg, then with --jobs equal to the cores into one
# directory and into as many directories as cores. Every run of every
# measure writes new reports: those of the round before are removed first,
# outside the timing. Prints runs per second, the ratios, the batch's peak
# memory and, for the scaling, the machine's own ceiling: how a loop that
# only computes scales over the cores when it takes its items from one
# shared counter as the batch does (tools/counter_loop.cpp), alone and on
# every core; and, for the outputs, their floor: the same files created and
# written with nothing computed (tools/output_files_floor.c). The measures
# take turns in ROUNDS rounds (default 5).
#
#   [ROUNDS=R] tools/bench_batch.sh [BUILD_DIR] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
count=${2:-1000}
console="$PWD/${build}/kajiyama"
batch="$PWD/${build}/kajiyama-batch"
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cxx=${CXX:-c++}
"$cxx" -O2 -std=c++20 -o "$work/spawn_each" tools/spawn_each.cpp
"$cxx" -O2 -std=c++20 -pthread -o "$work/counter_loop" tools/counter_loop.cpp
"${CC:-cc}" -O2 -std=c99 -o "$work/output_files_floor" tools/output_files_floor.c

mkdir -p "$work/in" "$work/answers" "$work/console"
for ((i = 0; i < count; ++i)); do
  name=$(printf 'w%04d' "$i")
  cp tests/data/largest.dat "$work/in/$name.dat"
  # The console program's two answers, ready in a file, so that each of its
  # runs costs one process and nothing else: no shell feeding a pipe.
  printf '%s\n%s\n' "$work/in/$name.dat" "$work/console/$name.out" \
    > "$work/answers/$name"
done
inputs=("$work"/in/*.dat)
# The same inputs spread over as many directories as there are cores, each
# report written beside its input: the file system creates files in one
# directory one at a time, in different directories side by side.
for ((i = 0; i < count; ++i)); do
  dir=$(printf '%s/spread/d%02d' "$work" $((i % cores)))
  mkdir -p "$dir"
  ln -s "${inputs[i]}" "$dir/$(basename "${inputs[i]}")"
done
spread=("$work"/spread/*/*.dat)

# One run of a command: wall-clock seconds (timed to the microsecond), CPU
# seconds (user + system, children included) and peak resident set in kB.
# OUT, when given, is removed first, so that every run writes new files;
# "spread" removes the reports beside the spread inputs instead, "console"
# the console program's reports.
once() {
  local out=$1
  shift
  if [ "$out" = spread ]; then
    rm -f "$work"/spread/*/*.out
  elif [ "$out" = console ]; then
    rm -f "$work"/console/*.out
  elif [ -n "$out" ]; then
    rm -rf "$out"
  fi
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" > /dev/null
  end=$(date +%s%N)
  read -r user system peak < "$work/time"
  echo "$(( (end - start) / 1000 )) $user $system $peak"
}

# The rounds take their turns, so that a machine whose speed drifts (a
# shared host) slows every measure of a round alike; each figure below is
# the median over ROUNDS rounds (default 5), each ratio the median of the
# rounds' own ratios.
rounds=${ROUNDS:-5}
answers=("$work"/answers/*)
for ((round = 0; round < rounds; ++round)); do
  echo "console $(once console "$work/spawn_each" "$console" "${answers[@]}")"
  echo "one $(once "$work/one" "$batch" run --quiet --jobs 1 \
    --out-dir "$work/one" "${inputs[@]}")"
  echo "outputs $(once "$work/outputs" "$batch" run --quiet --jobs 1 \
    --csv --json --svg --out-dir "$work/outputs" "${inputs[@]}")"
  # The outputs' files of the round before, by their sizes.
  mapfile -t sizes < <(find "$work/outputs" -name 'w0000.*' ! -name '*.out' \
    -printf '%s\n')
  rm -rf "$work/files" && mkdir "$work/files"
  echo "files $(once "" "$work/output_files_floor" "$work/files" "$count" \
    "${sizes[@]}")"
  echo "all $(once "$work/all" "$batch" run --quiet --jobs "$cores" \
    --out-dir "$work/all" "${inputs[@]}")"
  echo "spread $(once spread "$batch" run --quiet --jobs "$cores" \
    "${spread[@]}")"
  echo "loopOne $(once "" "$work/counter_loop" 1 "$count")"
  echo "loopAll $(once "" "$work/counter_loop" "$cores" "$count")"
done > "$work/rounds"
echo "small $(once "$work/small" "$batch" run --quiet --jobs 1 \
  --out-dir "$work/small" "${inputs[@]:0:10}")" >> "$work/rounds"

# Every report the same as the console program's.
diff -rq "$work/console" "$work/one" > /dev/null
diff -rq "$work/console" "$work/all" > /dev/null
for report in "$work"/outputs/*.out "$work"/spread/*/*.out; do
  cmp -s "$report" "$work/console/$(basename "$report")"
done

python3 - "$count" "$cores" "$(cut -d' ' -f1 /proc/loadavg)" "$work/rounds" <<'PY'
import statistics, sys
count, cores, load = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
runs = {}  # measure -> [(wall s, cpu s, peak kB)] in round order
for line in open(sys.argv[4]):
    name, wall, user, system, peak = line.split()
    runs.setdefault(name, []).append(
        (int(wall) / 1e6, float(user) + float(system), int(peak)))
def median(name, field):
    return statistics.median(r[field] for r in runs[name])
def ratio(top, bottom, field=0):
    return statistics.median(a[field] / b[field] for a, b in zip(runs[top], runs[bottom]))
def scaling(one, many):
    """The speed-up of MANY over ONE against the loop's, round by round."""
    return statistics.median(
        (a[0] / b[0]) / (c[0] / d[0])
        for a, b, c, d in zip(runs[one], runs[many], runs['loopOne'], runs['loopAll']))
rate = lambda name: count / median(name, 0)
cpu = lambda name: 1000 * median(name, 1) / count
print(f"{count} runs of tests/data/largest.dat, {cores} cores, load average {load}, "
      f"{len(runs['one'])} rounds (every ratio the median of its rounds' own ratios)")
print(f"  console program, one process each: {rate('console'):8.1f} runs/s, {cpu('console'):.2f} ms CPU a run")
print(f"  kajiyama-batch --jobs 1:           {rate('one'):8.1f} runs/s, {cpu('one'):.2f} ms CPU a run"
      f"  ({ratio('console', 'one'):.2f}x the console program's throughput, "
      f"{ratio('console', 'one', 1):.2f}x in CPU time)")
print(f"  the same with --csv --json --svg:  {rate('outputs'):8.1f} runs/s"
      f"  ({ratio('outputs', 'one'):.2f}x the time a run without them; their files"
      f" alone {ratio('files', 'one'):.2f}x, so the floor is"
      f" {1 + ratio('files', 'one'):.2f}x)")
loop = ratio('loopOne', 'loopAll')
print(f"  a loop that only computes, items from one shared counter:"
      f" {cores} threads {loop:.1f}x one thread ({loop / cores:.2f} x cores: the machine's ceiling)")
label = f"kajiyama-batch --jobs {cores}:"
print(f"  {label:<35}{rate('all'):8.1f} runs/s"
      f"  ({ratio('one', 'all'):.1f}x --jobs 1, {ratio('one', 'all') / cores:.2f} x cores,"
      f" {scaling('one', 'all'):.2f} of the loop's)")
label = f"  the same, reports in {cores} directories:"
print(f"{label:<37}{rate('spread'):8.1f} runs/s"
      f"  ({ratio('one', 'spread'):.1f}x --jobs 1, {ratio('one', 'spread') / cores:.2f} x cores,"
      f" {scaling('one', 'spread'):.2f} of the loop's)")
print(f"  peak memory: {median('one', 2):.0f} kB (--jobs 1), {median('all', 2):.0f} kB (--jobs {cores});"
      f" 10 inputs: {runs['small'][0][2]} kB")
PY
