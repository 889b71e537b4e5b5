#!/usr/bin/env bash
# Installs what a purpose needs on Debian 12, and does nothing when all of it is there:
#
#   tools/install-deps.sh play   building and running the game (the Play and Install commands)
#   tools/install-deps.sh test   everything: the tests, the web build and its browser tests,
#                                the benchmarks, the asset generators (the Test command, CI)
#
# With no purpose it installs for `test`, so that scripts written before the purposes existed
# still get a complete set-up. Packages come through apt-get (as root, or through sudo); for
# `test` also the deb-src lines the web build's libraries come from, derived from the
# machine's own apt sources, and the browser tests' npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."
purpose="${1:-test}"

# Compiling the game and what it links, and the libraries it opens while it runs.
play_packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev libfreetype-dev
  nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev libsqlite3-dev zlib1g-dev libpng-dev
  libdeflate-dev
)
# The tests, benchmarks and tools: the window under Xvfb, the catalogue stand-in, the fuzzers
# (clang), the format check, the install check, the asset generators, the web build
# (emscripten, Debian's source packages) and the browser tests (Chromium, node).
test_packages=(
  "${play_packages[@]}"
  build-essential libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  fonts-dejavu-core python3-fonttools
  clang clang-format libclang-rt-14-dev
  xvfb xdotool x11-utils openbox imagemagick python3 python3-pil
  python3-numpy vorbis-tools fonts-arphic-ukai desktop-file-utils appstream
  emscripten dpkg-dev chromium nodejs npm brotli zopfli advancecomp pngquant
)
case "$purpose" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) echo "usage: tools/install-deps.sh [play|test]" >&2; exit 2 ;;
esac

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

updated=0
if [ "$purpose" = test ]; then
  # The web build compiles its libraries from Debian's source packages: apt needs deb-src
  # lines, the twins of the machine's own deb lines (same archives, mirrors and proxies).
  shopt -s nullglob
  apt_sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  if ! grep -qs '^Types:.*deb-src\|^[[:space:]]*deb-src' "${apt_sources[@]}"; then
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    lines="$(tools/deb-src-lines.sh "$codename" "${apt_sources[@]}")"
    if [ -z "$lines" ]; then
      echo "install-deps: apt has no deb line for $codename to take deb-src lines from" >&2
      exit 1
    fi
    printf '%s\n' "$lines" | $SUDO tee /etc/apt/sources.list.d/mahjong-deb-src.sources >/dev/null
    $SUDO apt-get update -qq
    updated=1
  fi
fi
if [ ${#missing[@]} -gt 0 ]; then
  [ "$updated" = 1 ] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$purpose" = test ]; then
  # The browser tests' packages (puppeteer-core, which downloads no browser), exactly as
  # locked, from npm's cache when it has them.
  browser_tests=tests/browser
  if [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
     [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; then
    (cd "$browser_tests" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
  fi
fi
