#!/bin/sh
# The game in a phone's browser, built with Debian's emscripten.
#
#   scripts/web.sh          builds build-web/ (index.html, totemwood.js, .wasm, .data)
#   scripts/web.sh serve    builds, then serves build-web/ on http://127.0.0.1:${PORT:-8080}/
#   scripts/web.sh test     builds, then plays it in headless Chromium on a phone-sized touch
#                           screen (scripts/web/browser_test.js); pictures in build-web/shots/
#                           (SHOTS_DIR= elsewhere, e.g. docs)
#
# The libraries (SDL2, Box2D, FreeType, SDL2_ttf, SDL2_image, nlohmann-json) are built from
# Debian's source packages into build-web/deps/ the first time (a few minutes) and kept there.
# Installs the Debian packages it needs (as root or through sudo).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
mode=${1:-build}
case $mode in
  build | serve | test) ;;
  *)
    echo "usage: scripts/web.sh [serve|test]" >&2
    exit 2
    ;;
esac

as_root=""
[ "$(id -u)" = 0 ] || as_root=sudo
need() {
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "web: installing$missing"
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}
need emscripten cmake ninja-build dpkg-dev fonts-dejavu-core python3 python3-fonttools
[ "$mode" = test ] && need chromium npm

# emcc runs its JavaScript tools on node with Debian's node modules; a node from elsewhere does
# not look there by itself.
export NODE_PATH=/usr/share/nodejs

AS_ROOT=$as_root scripts/web/deps.sh "$deps"

prefix=$deps/prefix
jobs=$(scripts/jobs.sh)
emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF \
  -DTW_BUILD_BENCH=OFF -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >"$out/configure.log" 2>&1 ||
  { tail -n 40 "$out/configure.log" >&2; exit 1; }
cmake --build "$out/game" --target totemwood -j "$jobs"
cp "$out/game/totemwood.html" "$out/index.html"
for f in js wasm data; do cp "$out/game/totemwood.$f" "$out/"; done
echo "web: $out/index.html (wasm $(stat -c %s "$out/totemwood.wasm") bytes, data $(stat -c %s "$out/totemwood.data") bytes)"

case $mode in
  serve)
    port=${PORT:-8080}
    echo "web: serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
    ;;
  test)
    # playwright-core drives the system's Chromium; it downloads no browser of its own.
    node_dir=$out/node
    if [ ! -d "$node_dir/node_modules/playwright-core" ]; then
      mkdir -p "$node_dir"
      npm install --prefix "$node_dir" --no-save --no-audit --no-fund playwright-core@1.66.1
    fi
    NODE_PATH="$node_dir/node_modules" SITE_DIR="$out" SHOTS_DIR="${SHOTS_DIR:-$out/shots}" \
      node scripts/web/browser_test.js
    ;;
esac
