#!/bin/sh
# Installs the Debian 12 packages the game needs to build, test, package and run, if any are
# missing. Runs apt-get as root, or through sudo for a normal user. desktop-file-utils and
# appstream check the installed desktop entry and metainfo; dpkg-dev (dpkg-shlibdeps) lets
# cpack work out the package's dependencies.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
libbox2d-dev libopenal-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
xvfb xauth libboost-graph-dev desktop-file-utils appstream dpkg-dev man-db"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "install-deps: missing packages:$missing" >&2
  echo "install-deps: run this as root or install sudo" >&2
  exit 1
fi

echo "install-deps: installing$missing"
# A fresh machine has no package lists yet; update before installing.
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
