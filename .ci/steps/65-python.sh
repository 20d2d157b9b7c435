#!/usr/bin/env bash
# The Python module: built with -DKAJIYAMA_PYTHON=ON against Debian's
# python3 (its own build folder, as its libraries are position-independent),
# its pytest suite against the built programs, and installed into a scratch
# prefix, from where a fresh interpreter imports it and runs the example.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh pybind11-dev python3-dev python3-pandas python3-pytest \
  python3-matplotlib
build=build-python
cmake -S . -B "$build" -DKAJIYAMA_WARNINGS_AS_ERRORS=ON -DKAJIYAMA_PYTHON=ON \
  -DKAJIYAMA_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target kajiyama kajiyama-batch \
  kajiyama_python
ctest --test-dir "$build" -L python --output-on-failure -j "$(nproc)"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
site="$(ls -d "$prefix"/lib/python3.*/site-packages)"
for file in __init__.py _core.pyi py.typed; do
  test -f "$site/kajiyama/$file"
done
PYTHONPATH="$site" /usr/bin/python3 -c \
  "import kajiyama; print(kajiyama.run('examples/hantan.dat').runoff.head())"
PYTHONPATH="$site" /usr/bin/python3 -c "
import kajiyama
assert kajiyama.__file__.startswith('$site'), kajiyama.__file__
assert kajiyama.run('examples/hantan.dat').report == open('examples/hantan.out', 'rb').read()
"
