#!/usr/bin/env bash
# Builds the third-party libraries of the web game for WebAssembly from Debian's source
# packages (apt-get source), with Debian's emscripten, into a cache folder outside any build
# tree. The folder's name is made from the versions of the sources, of emscripten and of this
# script, so a second build finds it and does nothing. Folders of other keys stay: another
# branch, or CI, may build with another script at the same time and would otherwise rebuild its
# own each time this one ran; a folder no build has used for 30 days is removed. Prints the
# install prefix on its last line of standard output.
#
#   tools/build-wasm-deps.sh [--print-prefix]
#
# MAHJONG_WASM_CACHE overrides the cache root (default ~/.cache/mahjong/wasm-deps).
# With --print-prefix it only prints where the prefix is (built or not) and exits.
set -euo pipefail

root="${MAHJONG_WASM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mahjong/wasm-deps}"
jobs="${MAHJONG_WASM_JOBS:-$(nproc)}"
# Debian's emscripten runs its JavaScript tools with node; they need Debian's node modules
# (acorn), which a node from elsewhere does not look for by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# Source package and the installed binary package whose version it must match.
sources=(
  "libsdl2:libsdl2-dev"
  "libsdl2-image:libsdl2-image-dev"
  "libsdl2-ttf:libsdl2-ttf-dev"
  "libogg:libogg-dev"
  "libvorbis:libvorbis-dev"
  "freetype:libfreetype-dev"
  "pugixml:libpugixml-dev"
  "nlohmann-json3:nlohmann-json3-dev"
)

version_of() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || {
    echo "build-wasm-deps: $1 is not installed (run tools/install-deps.sh)" >&2
    exit 1
  }
}

key_text="emscripten $(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null || echo none)"
for entry in "${sources[@]}"; do
  key_text+=" ${entry%%:*}=$(version_of "${entry#*:}")"
done
key_text+=" script=$(sha256sum "$0" | cut -c1-16)"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
prefix="$root/$key"

if [ "${1:-}" = "--print-prefix" ]; then
  echo "$prefix"
  exit 0
fi
# Every build that uses a folder marks it, so that only folders nobody uses are pruned.
if [ -f "$prefix/.complete" ]; then
  touch "$prefix/.used"
  echo "$prefix"
  exit 0
fi

command -v emcmake >/dev/null || {
  echo "build-wasm-deps: emscripten is missing (run tools/install-deps.sh)" >&2
  exit 1
}
mkdir -p "$root"
# One build at a time per cache: a second caller waits, then finds the finished prefix.
exec 9>"$root/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  touch "$prefix/.used"
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work="$root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "build-wasm-deps: $key_text" >&2
for entry in "${sources[@]}"; do
  name="${entry%%:*}"
  version="$(version_of "${entry#*:}")"
  if ! apt-get source -qq --only-source "$name=$version" >"$work/$name.log" 2>&1; then
    cat "$work/$name.log" >&2
    echo "build-wasm-deps: cannot fetch the source of $name $version; is a deb-src line" \
      "configured (tools/install-deps.sh adds one)?" >&2
    exit 1
  fi
done

source_dir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# emcmake points CMake at emscripten's toolchain; every library is static, without samples.
# A phone downloads the code before it can play: the libraries are built for size (-Oz) as
# LLVM bitcode (-flto), so that the game's link optimises them with its own code and keeps
# only what it reaches.
size_flags="-flto -ffunction-sections -fdata-sections"
cmake_build() {
  local name="$1"
  shift
  local dir
  dir="$(source_dir "$name")"
  echo "build-wasm-deps: building $(basename "$dir")" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$size_flags" -DCMAKE_CXX_FLAGS="$size_flags" \
    -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/build-$name.log" 2>&1 ||
    { tail -40 "$work/build-$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/build-$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/build-$name.log" 2>&1 ||
    { tail -40 "$work/build-$name.log" >&2; exit 1; }
}

# SDL without threads (the game runs on the browser's main thread) and without the parts
# the page has no use for: no joystick, haptics, sensors or HID devices, no power, locale,
# URL or file-system paths, no desktop OpenGL or disk-writing audio; no YUV textures, and none
# of the blitters for sources below 8 bits a pixel or in RGB565 (the game's pictures and text
# are 32-bit, and its faces 8-bit palettes at most). The software renderer stays: the page
# draws with it where WebGL is missing.
cmake_build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_OPENGL=OFF \
  -DSDL_DISKAUDIO=OFF \
  -DCMAKE_C_FLAGS="$size_flags -DSDL_HAVE_YUV=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_N_RGB565=0"
# The game's fonts are TrueType without hinting instructions, hinted lightly, which FreeType
# does with its auto-hinter: its module list names the TrueType driver, the SFNT tables'
# reader, the auto-hinter and the anti-aliasing rasteriser only, so no other font driver or
# renderer is linked, and its options leave out what those fonts do not have (bytecode hints,
# variations, colour, bitmaps, non-Latin auto-hinting).
freetype_dir="$(source_dir freetype)"
cat >"$freetype_dir/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
unused_options="FT_CONFIG_OPTION_(USE_LZW|MAC_FONTS|INCREMENTAL|SVG)"
unused_options+="|TT_CONFIG_OPTION_(EMBEDDED_BITMAPS|COLOR_LAYERS|BDF)"
unused_options+="|TT_CONFIG_OPTION_(BYTECODE_INTERPRETER|SUBPIXEL_HINTING|GX_VAR_SUPPORT)"
unused_options+="|AF_CONFIG_OPTION_(CJK|INDIC)"
sed -i -E "s@^#define ($unused_options)\\b.*@/* & (left out) */@" \
  "$freetype_dir/include/freetype/config/ftoption.h"
cmake_build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Pictures through the bundled stb_image (PNG, JPEG) and SDL_image's own GIF reader; PNG
# writing through its bundled miniz.
cmake_build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_GIF=ON -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
# SDL_image's installed package file asks for libjpeg and libpng even when stb_image reads
# those formats: it is told what the build itself knew.
sed -i -e 's/if(SDL2IMAGE_JPG AND NOT SDL2IMAGE_VENDORED AND /&NOT SDL2IMAGE_BACKEND_STB AND /' \
  -e 's/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND /&NOT SDL2IMAGE_BACKEND_STB AND /' \
  "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
cmake_build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
# The sounds' decoder (Ogg Vorbis): the game mixes them itself on SDL's audio device.
# libogg's type-size checks read the compiled test program, which emscripten does not make as
# they expect: the sizes of its (wasm32) types are given.
cmake_build libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF \
  -DHAVE_INT16_SIZE=TRUE -DINT16_SIZE=2 -DHAVE_UINT16_SIZE=TRUE -DUINT16_SIZE=2 \
  -DHAVE_INT32_SIZE=TRUE -DINT32_SIZE=4 -DHAVE_UINT32_SIZE=TRUE -DUINT32_SIZE=4 \
  -DHAVE_INT64_SIZE=TRUE -DINT64_SIZE=8
cmake_build libvorbis -DBUILD_TESTING=OFF
cmake_build pugixml -DPUGIXML_BUILD_TESTS=OFF
cmake_build nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON

printf '%s\n' "$key_text" >"$prefix/.versions"
touch "$prefix/.used" "$prefix/.complete"
echo "build-wasm-deps: done in $(($(date +%s) - started)) s" >&2
# Under the lock, so no other build is half-way through one of them: a folder last used (or,
# from a script that did not mark its use, finished) more than 30 days ago goes, and so does
# one a failed build left without its mark of completion.
for other in "$root"/????????????????; do
  [ -d "$other" ] && [ "$other" != "$prefix" ] || continue
  stamp="$other/.used"
  [ -f "$stamp" ] || stamp="$other/.complete"
  if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mtime +30)" ]; then
    echo "build-wasm-deps: removing $(basename "$other") (unused for 30 days, or unfinished)" >&2
    rm -rf "$other"
  fi
done
echo "$prefix"
