#!/usr/bin/env bash
# Installs the Debian packages that building and testing kajiyama needs, when
# they are missing: the compiler and CMake, GoogleTest and Google Benchmark,
# CLI11 and nlohmann-json for kajiyama-batch. Run as root, or with sudo at
# hand. Does nothing when everything is there.
#   tools/install-deps.sh [EXTRA-PACKAGE...]
set -euo pipefail
packages=(g++ cmake make libgtest-dev libbenchmark-dev libcli11-dev
          nlohmann-json3-dev "$@")
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if ! command -v apt-get > /dev/null; then
  echo "install-deps: missing ${missing[*]}, and no apt-get to install them" >&2
  exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
