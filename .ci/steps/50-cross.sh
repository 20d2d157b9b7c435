#!/usr/bin/env bash
# Windows (MinGW-w64 under Wine), AArch64 and s390x Linux (qemu-user): each
# target's suite under its emulator, and its program's bytes against the
# native program's on the examples, the test data and 500 generated input
# data files. tools/cross-check.sh installs what is missing.
set -euo pipefail
tools/cross-check.sh x86_64-w64-mingw32 aarch64-linux-gnu s390x-linux-gnu
