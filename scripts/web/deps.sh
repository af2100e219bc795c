#!/bin/sh
# Builds the web build's libraries from Debian's own source packages with Debian's emscripten:
# SDL2, Box2D, FreeType, SDL2_ttf, SDL2_image and nlohmann-json, installed as static libraries
# into one prefix. Each library is built once: a stamp in the prefix marks it done, so later
# builds skip it (delete build-web/deps/ to start over). Usage: [AS_ROOT=sudo] deps.sh DEPS_DIR
set -eu
as_root=${AS_ROOT:-}
deps=$(realpath -m "$1")
src=$deps/src
work=$deps/build
prefix=$deps/prefix
mkdir -p "$src" "$work" "$prefix"
jobs=$(scripts/jobs.sh)

patches=$(pwd)/scripts/web/patches

# What a library's build is made of beyond its source package: our patches for it
# (scripts/web/patches/LIB-*.patch). A build stamped with another sum is built again.
patch_sum() {
  cat "$patches/$1"-*.patch 2>/dev/null | cksum | cut -d ' ' -f 1
}

built() {
  [ -f "$prefix/.built-$1" ] && [ "$(cat "$prefix/.built-$1")" = "$(patch_sum "$1")" ]
}

all_built() {
  for lib in sdl2 box2d freetype sdl2_ttf sdl2_image nlohmann_json; do
    built "$lib" || return 1
  done
}
all_built && exit 0

# Source packages need deb-src lines: copy the machine's own deb lines as deb-src, once.
add_deb_src() {
  list=/etc/apt/sources.list.d/totemwood-deb-src.sources
  old=/etc/apt/sources.list.d/totemwood-deb-src.list
  [ -f "$list" ] || [ -f "$old" ] && return 0
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src ' /etc/apt/sources.list; then
    return 0
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -n 's/^Types:[[:space:]]*deb$/Types: deb-src/;p' "$f"
    echo
  done | awk 'BEGIN{RS=""; ORS="\n\n"} /Types: deb-src/' > "$deps/deb-src.sources"
  [ -s "$deps/deb-src.sources" ] && $as_root cp "$deps/deb-src.sources" "$list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$deps/deb-src.list"
    [ -s "$deps/deb-src.list" ] && $as_root cp "$deps/deb-src.list" "$old"
  fi
  $as_root apt-get update -q
}

# Unpacks a Debian source package into $src/NAME (once) and prints that folder.
fetch() {
  name=$1
  if [ ! -d "$src/$name" ]; then
    add_deb_src >&2
    rm -rf "$src/tmp-$name" && mkdir -p "$src/tmp-$name"
    # Unpacking needs no root; only the deb-src lines above do.
    (cd "$src/tmp-$name" && apt-get source -q "$name" >&2)
    dir=$(find "$src/tmp-$name" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$dir" "$src/$name"
    rm -rf "$src/tmp-$name"
  fi
  echo "$src/$name"
}

# Configures, builds and installs one CMake project into the prefix, from a source package
# with our patches applied: build LIB PACKAGE ARGS...
build() {
  lib=$1
  package=$2
  shift 2
  built "$lib" && return 0
  sum=$(patch_sum "$lib")
  # A source tree patched otherwise (or not at all) is unpacked again.
  [ "$(cat "$src/$package/.tw-patched" 2>/dev/null)" = "$sum" ] || rm -rf "$src/$package"
  dir=$(fetch "$package")
  if [ ! -f "$dir/.tw-patched" ]; then
    for p in "$patches/$lib"-*.patch; do
      [ -f "$p" ] && patch -d "$dir" -p1 <"$p" >&2
    done
    echo "$sum" >"$dir/.tw-patched"
  fi
  echo "web deps: building $lib" >&2
  rm -rf "$work/$lib"
  emcmake cmake -S "$dir" -B "$work/$lib" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$lib.configure.log" 2>&1 ||
    { tail -n 40 "$work/$lib.configure.log" >&2; exit 1; }
  cmake --build "$work/$lib" -j "$jobs" >"$work/$lib.build.log" 2>&1 ||
    { tail -n 40 "$work/$lib.build.log" >&2; exit 1; }
  cmake --install "$work/$lib" >>"$work/$lib.build.log" 2>&1
  echo "$sum" >"$prefix/.built-$lib"
}

# SDL's WebGL renderer asks whether a target is complete at each change of target, which makes
# the page wait for the GPU several times a frame: the patch leaves the question out there.
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
build box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
build freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2_ttf libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
# PNG is all the game asks of SDL2_image (screenshots): stb reads, the built-in writer saves.
build sdl2_image libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON
# Header only, but its CMake package must sit in the prefix for the cross build to find it.
build nlohmann_json nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
all_built
