#!/usr/bin/env bash
# Installs the Debian packages that building and testing kajiyama needs, when
# they are missing: the compiler and CMake, GoogleTest and Google Benchmark,
# CLI11 and nlohmann-json for kajiyama-batch, GEOS, PROJ and GDAL for its
# thiessen subcommand. Run as root, or with sudo at hand. Does nothing when
# everything is there.
#   tools/install-deps.sh [EXTRA-PACKAGE...]
#
# GDAL's headers are unpacked from libgdal-dev into .deps/libgdal-dev (which
# the build looks in), not installed: libgdal-dev depends on libboost1.74-dev
# through libkml-dev, and that can't be installed beside libboost1.81-dev,
# which the software extended type needs. Only the headers are taken; the
# library is libgdal32, installed as usual, whose version they match.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
packages=(g++ cmake make libgtest-dev libbenchmark-dev libcli11-dev
          nlohmann-json3-dev libgeos-dev libproj-dev libgdal32 "$@")
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  if ! command -v apt-get > /dev/null; then
    echo "install-deps: missing ${missing[*]}, and no apt-get to install them" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The headers of libgdal-dev for the installed libgdal32, unless libgdal-dev
# itself is installed.
if dpkg-query -W -f='${Status}' libgdal-dev 2>/dev/null |
    grep -q 'install ok installed'; then
  exit 0
fi
version="$(dpkg-query -W -f='${Version}' libgdal32)"
headers="$root/.deps/libgdal-dev"
if [ "$(cat "$headers/.version" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
echo "install-deps: unpacking the headers of libgdal-dev $version into $headers"
download="$(mktemp -d)"
trap 'rm -rf "$download"' EXIT
chmod 755 "$download"
if ! (cd "$download" && apt-get download -q "libgdal-dev=$version" 2>/dev/null); then
  "${sudo[@]}" apt-get update -q
  (cd "$download" && apt-get download -q "libgdal-dev=$version")
fi
rm -rf "$headers"
mkdir -p "$headers"
dpkg-deb -x "$download"/libgdal-dev_*.deb "$headers"
# Its libgdal.so names the library beside it; the library is the system's.
find "$headers" -name libgdal.so -type l | while read -r link; do
  target="$(readlink "$link")"
  system="/usr/lib/$(basename "$(dirname "$link")")/$(basename "$target")"
  ln -sfn "$system" "$link"
done
echo "$version" > "$headers/.version"
