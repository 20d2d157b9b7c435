#!/usr/bin/env bash
# Times the whole kajiyama process on the largest input
# (tests/data/largest.dat) against its floor: tools/largest_run_floor.c,
# built static, which makes the run's file calls and nothing else. The
# default build (on Linux a static PIE, the C library linked in), the build
# with the C library shared (-DKAJIYAMA_STATIC_GLIBC=OFF) and the floor
# alternate in every round, and each build's ratio is the median of its
# rounds' own ratios to the floor.
# Also the peak resident set of each. First with a report that each run
# creates, then with the old report of the run before, which each rerun
# cuts (a cut that waits for the file system).
#
#   tools/startup-pairing.sh [-r ROUNDS] [LABEL=KAJIYAMA_BINARY...]
#
# Defaults: 400 rounds; build-release/kajiyama and
# build-shared-glibc/kajiyama, each configured and built as Release when
# it is missing (the first with the C library linked in said in so many
# words, so that a build folder of an older default can't pass for it).
# Builds given on the command line run instead, in the same rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

rounds=400
while getopts "r:" option; do
  case "${option}" in
    r) rounds="${OPTARG}" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ "${rounds}" -lt 200 ]; then
  echo "at least 200 rounds" >&2
  exit 2
fi

# A Release build of kajiyama in BUILD_DIR with the given options, unless
# it is there already.
build() {
  local dir=$1
  shift
  if [ ! -x "$root/$dir/kajiyama" ]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DKAJIYAMA_BENCHMARKS=OFF "$@" >/dev/null
    cmake --build "$dir" -j 4 --target kajiyama >/dev/null
  fi
}

binaries=("$@")
if [ "${#binaries[@]}" -eq 0 ]; then
  build build-release -DKAJIYAMA_STATIC_GLIBC=ON
  build build-shared-glibc -DKAJIYAMA_STATIC_GLIBC=OFF
  binaries=("default=$root/build-release/kajiyama"
    "shared C library=$root/build-shared-glibc/kajiyama")
fi
for i in "${!binaries[@]}"; do
  label=${binaries[i]%%=*}
  path=${binaries[i]#*=}
  [ "$label" != "${binaries[i]}" ] || label=$path
  binaries[i]="$label=$(realpath "$path")"
done

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
cc="${CC:-cc}"
cxx="${CXX:-c++}"
"${cc}" -O2 -std=c99 -static -o "${work}/floor" "$root/tools/largest_run_floor.c"
"${cxx}" -O2 -std=c++20 -static -o "${work}/startup_timer" \
  "$root/tools/startup_timer.cpp"
cp "$root/tests/data/largest.dat" "${work}/largest.dat"

# The floor writes the byte counts of the largest run; each build must
# write the same, or the floor is not its floor.
printf 'largest.dat\nlargest.out\n' >"${work}/answers"
(cd "${work}" && ./floor <answers >floor.console && mv largest.out floor.out)
for binary in "${binaries[@]}"; do
  (cd "${work}" && "${binary#*=}" <answers >run.console)
  if [ "$(wc -c <"${work}/run.console")" != "$(wc -c <"${work}/floor.console")" ] ||
    [ "$(wc -c <"${work}/largest.out")" != "$(wc -c <"${work}/floor.out")" ]; then
    echo "${binary#*=} writes other byte counts than the floor" >&2
    exit 1
  fi
  rm "${work}/largest.out"
done

"${work}/startup_timer" "${rounds}" fresh "${work}" "${work}/floor" "${binaries[@]}"
echo
"${work}/startup_timer" "${rounds}" rerun "${work}" "${work}/floor" "${binaries[@]}"
