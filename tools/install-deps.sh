#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its benchmarks need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev libsqlite3-dev libcpp-httplib-dev zlib1g-dev
  clang clang-format libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick python3 python3-pil
  python3-numpy vorbis-tools fonts-arphic-ukai desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
