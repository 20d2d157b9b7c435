#!/usr/bin/env bash
# Builds kajiyama for other targets, runs each target's test suite under its
# emulator, and compares the bytes of each cross-built program with the
# native program's on the examples, the test data and generated input data
# files (standard output, standard error, exit status, every file).
#
#   tools/cross-check.sh [TRIPLE...]
#
# Triples: x86_64-w64-mingw32 (Wine), aarch64-linux-gnu and s390x-linux-gnu
# (qemu-user); all three when none is given. Installs what is missing with
# apt-get. Build directories: build-check-native, build-check-<triple>.
# CASES (default 500) sets how many input data files are generated.
set -euo pipefail
cd "$(dirname "$0")/.."

TRIPLES=("$@")
if [ ${#TRIPLES[@]} -eq 0 ]; then
  TRIPLES=(x86_64-w64-mingw32 aarch64-linux-gnu s390x-linux-gnu)
fi
CASES=${CASES:-500}
JOBS=$(nproc)

# --- what the builds need ------------------------------------------------
packages=(cmake make g++ python3 googletest libgtest-dev)
for triple in "${TRIPLES[@]}"; do
  case "${triple}" in
    x86_64-w64-mingw32) packages+=(g++-mingw-w64-x86-64-posix wine) ;;
    aarch64-linux-gnu) packages+=(g++-aarch64-linux-gnu qemu-user) ;;
    s390x-linux-gnu) packages+=(g++-s390x-linux-gnu qemu-user) ;;
    *) echo "unknown target ${triple}" >&2; exit 2 ;;
  esac
done
tools/install-deps.sh "${packages[@]}"

# --- the native program, the reference -----------------------------------
cmake -S . -B build-check-native -DCMAKE_BUILD_TYPE=Release \
  -DKAJIYAMA_BENCHMARKS=OFF >/dev/null
cmake --build build-check-native -j "${JOBS}" --target kajiyama >/dev/null
reference=build-check-native/kajiyama

cases_dir=build-check-native/generated-cases
rm -rf "${cases_dir}"
python3 tools/generate_cases.py "${cases_dir}" "${CASES}"
inputs=(examples/*.dat tests/data/*.dat tests/data/hostile/* "${cases_dir}"/*.dat)

status=0
summary=()
for triple in "${TRIPLES[@]}"; do
  echo "=== ${triple}"
  started=${SECONDS}
  build=build-check-${triple}
  # GCC 12 at -O3 reports overlapping copies inside std::string where there
  # are none (-Wrestrict), in other test files on other targets.
  # Under qemu-user the float formatting's sample of all floats alone takes
  # minutes; it checks binary64 arithmetic that the other tests and the
  # byte comparison cover as well, and runs natively and under Wine.
  # Also left out under qemu-user: the runs on a terminal, which need a
  # UTF-8 locale of the target's C library, not installed with the cross
  # compiler's; and the runs that start the program from /bin/sh, a host
  # shell that can't start a target binary.
  qemu_exclude='FastFormAgreesOnASampleOfAllFloats|^TerminalConsole\.|^NonRegularInputFile\.|^StreamFileOpenedAsAUnit\.|^StandardInputShared\.EachRun|^EndlessConsoleLine\.'
  exclude='^$'
  repeat=()
  case "${triple}" in
    x86_64-w64-mingw32)
      export WINEDEBUG=-all
      wineboot --init >/dev/null 2>&1 || true
      program=(/usr/bin/env WINEDEBUG=-all /usr/bin/wine "${build}/kajiyama.exe")
      # Now and then a Wine process fails to start when many start at once
      # (no output, exit at once); such a test gets a second start.
      repeat=(--repeat until-pass:2) ;;
    aarch64-linux-gnu)
      program=(/usr/bin/qemu-aarch64 "${build}/kajiyama")
      exclude="${qemu_exclude}" ;;
    s390x-linux-gnu)
      program=(/usr/bin/qemu-s390x "${build}/kajiyama")
      exclude="${qemu_exclude}" ;;
  esac
  cmake -S . -B "${build}" --toolchain "cmake/toolchains/${triple}.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKAJIYAMA_BENCHMARKS=OFF \
    -DKAJIYAMA_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS=-Wno-restrict >/dev/null
  cmake --build "${build}" -j "${JOBS}" >"${build}/build.log" 2>&1 ||
    { tail -50 "${build}/build.log"; exit 1; }
  echo "built in $((SECONDS - started)) s"
  log="${build}/suite.log"
  if ctest --test-dir "${build}" --output-on-failure -j "${JOBS}" \
      -E "${exclude}" "${repeat[@]}" >"${log}" 2>&1; then
    suite=$(grep -E 'tests passed' "${log}")
  else
    status=1
    suite="FAILED: $(grep -E 'tests passed|tests failed' "${log}" || true)"
    tail -50 "${log}"
  fi
  skipped=$(grep -c '(Skipped)' "${log}" || true)
  echo "suite: ${suite} (${skipped} skipped)"
  if comparison=$(python3 tools/compare_runs.py --reference "${reference}" \
      --candidate "${program[*]}" --jobs "${JOBS}" "${inputs[@]}"); then
    :
  else
    status=1
  fi
  echo "${comparison}"
  echo "${triple}: $((SECONDS - started)) s"
  summary+=("${triple}: suite ${suite} (${skipped} skipped); $(echo "${comparison}" | tail -1)")
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
exit "${status}"
