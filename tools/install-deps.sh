#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its benchmarks need, the source
# lines the web build's libraries come from, and the browser tests' npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev libfreetype-dev
  fonts-dejavu-core python3-fonttools
  nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev libsqlite3-dev libcpp-httplib-dev zlib1g-dev libpng-dev libdeflate-dev
  clang clang-format libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick python3 python3-pil
  python3-numpy vorbis-tools fonts-arphic-ukai desktop-file-utils appstream
  emscripten dpkg-dev chromium nodejs npm brotli zopfli advancecomp pngquant
)
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm may come from elsewhere than Debian; then they need no package.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi
# The web build compiles its libraries from Debian's source packages: apt needs deb-src.
sources_file=/etc/apt/sources.list.d/mahjong-deb-src.sources
updated=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  $SUDO tee "$sources_file" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $SUDO apt-get update -qq
  updated=1
fi
if [ ${#missing[@]} -gt 0 ]; then
  [ "$updated" = 1 ] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' packages (puppeteer-core, which downloads no browser), exactly as
# locked, from npm's cache when it has them.
browser_tests=tests/browser
if [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
   [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; then
  (cd "$browser_tests" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
fi
