#!/usr/bin/env bash
# Times the kajiyama process on the largest input (tests/data/largest.dat)
# side by side with a statically linked C++ program that prints one line,
# and with /bin/true: the three alternate in every round, and the medians
# of ROUNDS rounds are compared. Also the peak resident set of each. First
# with a report that each run creates, then with the old report of the run
# before, which each rerun cuts (a cut that waits for the file system).
#
#   tools/startup-pairing.sh [-r ROUNDS] [-p REFERENCE] [KAJIYAMA_BINARY...]
#
# Defaults: 400 rounds; a one-line program built here with `c++ -O2
# -static`; build-release/kajiyama (configured and built as Release when it
# is missing). Several builds of kajiyama given together run in the same
# rounds, for comparing them.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

rounds=400
reference=""
while getopts "r:p:" option; do
  case "${option}" in
    r) rounds="${OPTARG}" ;;
    p) reference="${OPTARG}" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ "${rounds}" -lt 200 ]; then
  echo "at least 200 rounds" >&2
  exit 2
fi
binaries=("$@")
if [ "${#binaries[@]}" -eq 0 ]; then
  binaries=("$root/build-release/kajiyama")
  if [ ! -x "${binaries[0]}" ]; then
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release \
      -DKAJIYAMA_BENCHMARKS=OFF >/dev/null
    cmake --build build-release -j "$(nproc)" --target kajiyama >/dev/null
  fi
fi
for i in "${!binaries[@]}"; do
  binaries[i]="$(realpath "${binaries[i]}")"
done

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
cxx="${CXX:-c++}"
if [ -z "${reference}" ]; then
  printf '#include <cstdio>\nint main() { std::puts("one line"); }\n' \
    >"${work}/one_line.cpp"
  "${cxx}" -O2 -static -o "${work}/one_line" "${work}/one_line.cpp"
  reference="${work}/one_line"
fi
reference="$(realpath "${reference}")"
"${cxx}" -O2 -std=c++20 -static -o "${work}/startup_timer" "$root/tools/startup_timer.cpp"
cp "$root/tests/data/largest.dat" "${work}/largest.dat"

echo "reference: ${reference}"
"${work}/startup_timer" "${rounds}" fresh "${reference}" "${work}" "${binaries[@]}"
echo
"${work}/startup_timer" "${rounds}" rerun "${reference}" "${work}" "${binaries[@]}"
