#!/bin/sh
# cpack -G DEB makes a package whose dependencies come from the libraries the program links
# (dpkg-shlibdeps) plus the font it reads at run time, and which holds the installed layout.
# Exits 77 (skipped) without dpkg-deb and dpkg-shlibdeps (Debian's dpkg-dev).
#   deb_test.sh BUILD_DIR APP_ID
set -u
build=$1 id=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool > /dev/null || { echo "deb_test: skipped: $tool not installed (apt-get install dpkg-dev)"; exit 77; }
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tw_deb_XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "deb_test: $1"; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" > "$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/totemwood_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no totemwood_*.deb made"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for pkg in fonts-dejavu-core libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libopenal1 libbox2d libc6; do
  printf '%s\n' "$depends" | grep -q "$pkg" || fail "Depends lacks $pkg"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/totemwood ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
    ./usr/share/man/man6/totemwood.6.gz ./usr/share/icons/hicolor/256x256/apps/$id.png \
    ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/totemwood/maps/forest.json \
    ./usr/share/totemwood/dialogue/call1.txt ./usr/share/totemwood/perks/axe.json; do
  printf '%s\n' "$files" | grep -qxF "$f" || fail "the package lacks $f"
done
echo "deb_test: $(basename "$deb") holds the game and depends on what it links"
