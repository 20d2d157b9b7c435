#!/usr/bin/env bash
# The program as a user gets it: built without GoogleTest and run on the
# example; installed into a scratch prefix and its files compared with
# .ci/expected-install.txt; packaged with cpack -G DEB and the package's
# files compared likewise; the manual pages rendered without warnings; the
# example's report turned into a PDF with one page per section.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
build="$root/build-install"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Tools this step needs, installed when missing.
packages=()
command -v man >/dev/null || packages+=(man-db)
command -v pdfinfo >/dev/null || packages+=(poppler-utils)
command -v dpkg-deb >/dev/null || packages+=(dpkg)
command -v dpkg-shlibdeps >/dev/null || packages+=(dpkg-dev)
command -v rsvg-convert >/dev/null || packages+=(librsvg2-bin)
command -v fc-list >/dev/null || packages+=(fontconfig)
[ -n "$(fc-list NanumGothicCoding 2>/dev/null)" ] ||
  packages+=(fonts-nanum-coding)
tools/install-deps.sh "${packages[@]}"

fail() {
  echo "60-install: $*" >&2
  exit 1
}

# 1. Build without the tests (-DBUILD_TESTING=OFF): GoogleTest is not even
# looked for.
# The benchmarks stay on: they build without the tests too.
cmake -S . -B "$build" -DBUILD_TESTING=OFF \
  -DKAJIYAMA_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
! grep -q '^GTest_DIR' "$build/CMakeCache.txt" ||
  fail "the build without tests looked for GoogleTest"
[ ! -e "$build/tests/kajiyama_tests" ] ||
  fail "the build without tests built the tests"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
printf 'examples/hantan.dat\n%s\n' "$scratch/hantan.out" |
  "$build/kajiyama" > "$scratch/console.txt"
cmp "$scratch/hantan.out" examples/hantan.out ||
  fail "the example's report differs from examples/hantan.out"
[ "$("$build/kajiyama" --version)" = "kajiyama $version" ] ||
  fail "kajiyama --version: $("$build/kajiyama" --version)"

# The README's run command configures on a machine without GoogleTest too;
# ctest there fails on the one test that says so.
cmake -S . -B "$scratch/no-gtest" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DKAJIYAMA_BENCHMARKS=OFF >/dev/null 2>&1 ||
  fail "configuring without GoogleTest failed"
! ctest --test-dir "$scratch/no-gtest" >/dev/null 2>&1 ||
  fail "ctest passed without GoogleTest"

# 2. Install into a scratch prefix.
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) \
  > "$scratch/installed.txt"
diff -u .ci/expected-install.txt "$scratch/installed.txt" ||
  fail "cmake --install put other files than .ci/expected-install.txt lists"
[ -x "$prefix/bin/kajiyama" ] && [ -x "$prefix/share/kajiyama/report-pdf.sh" ] ||
  fail "installed programs are not executable"

# 3. The Debian package.
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/kajiyama_"$version"_*.deb)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' |
  LC_ALL=C sort > "$scratch/package.txt"
diff -u .ci/expected-install.txt "$scratch/package.txt" ||
  fail "the package holds other files than .ci/expected-install.txt lists"
[ "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
  "Package: kajiyama Version: $version " ] || fail "package name or version"
dpkg-deb -x "$deb" "$scratch/deb"
[ "$("$scratch/deb/usr/bin/kajiyama" --version)" = "kajiyama $version" ] ||
  fail "the packaged program"

# 4. The manual pages, as written and as installed, without warnings.
for name in kajiyama kajiyama-batch; do
  for page in "docs/$name.1" "$prefix/share/man/man1/$name.1"; do
    warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man $page: $warnings"
  done
  MANWIDTH=80 man -l "$prefix/share/man/man1/$name.1" 2>/dev/null |
    grep -q "kajiyama $version" || fail "the installed $name.1 names no version"
done

# 5. The report as a PDF: one page per section (per form feed).
tools/report-pdf.sh examples/hantan.out "$scratch/hantan.pdf" >/dev/null
sections="$(tr -cd '\f' < examples/hantan.out | wc -c)"
pages="$(pdfinfo "$scratch/hantan.pdf" | awk '/^Pages:/ { print $2 }')"
[ "$pages" = "$sections" ] ||
  fail "the PDF has $pages pages for $sections sections"
pdffonts "$scratch/hantan.pdf" | grep -q NanumGothicCoding ||
  fail "the PDF does not use NanumGothicCoding"
echo "60-install: installed $(wc -l < "$scratch/installed.txt") files," \
  "package $(basename "$deb"), PDF of $pages pages"
