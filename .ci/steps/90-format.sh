#!/usr/bin/env bash
# The tree stays formatted.
set -euo pipefail
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
