#!/bin/sh
# Builds a release of the game and makes its Debian package with CPack:
#   scripts/package.sh           ->  build-package/totemwood_<version>_<arch>.deb
#   scripts/package.sh --check   ->  also installs it with apt, runs the installed game headless
#                                    from another folder and removes it again (needs root or sudo)
# BUILD_DIR picks the build folder (default: build-package).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build-package}
jobs=$(scripts/jobs.sh)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF
# Everything the install needs: the program, its icons and man page (and the small tools).
cmake --build "$build_dir" -j "$jobs"
(cd "$build_dir" && cpack -G DEB)
deb=$(ls -t "$build_dir"/totemwood_*.deb | head -n 1)
echo "package.sh: $deb"
[ "${1:-}" = "--check" ] || exit 0

if [ "$(id -u)" = 0 ]; then as_root=""; else as_root="sudo"; fi
deb_path=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
installed() { dpkg-query -W -f='${Status}' totemwood 2>/dev/null | grep -q "install ok installed"; }
! installed || { echo "package.sh: totemwood is installed already; not touching it" >&2; exit 1; }
tmp=$(mktemp -d)
cleanup() {
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q totemwood > /dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb_path"
cd "$tmp"
XDG_DATA_HOME="$tmp/xdg" env -u TW_DATA_DIR totemwood --headless --night 1 --frames 60 > out 2> err
cat out err
grep -q '^headless: scene "Gameplay", 60 frames' out
[ ! -s err ] || { echo "package.sh: the installed game wrote to stderr" >&2; exit 1; }
[ -d "$tmp/xdg/totemwood" ] || { echo "package.sh: no save folder under XDG_DATA_HOME" >&2; exit 1; }
desktop=$(dpkg -L totemwood | grep '^/usr/share/applications/.*\.desktop$')
desktop-file-validate "$desktop"
# As the menu starts it (its Exec line), in a window on a virtual display, for two seconds.
if command -v xvfb-run > /dev/null; then
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  XDG_DATA_HOME="$tmp/xdg" xvfb-run -a sh -c "$exec_line --frames 120" > window.log 2>&1 ||
    { cat window.log; echo "package.sh: the menu entry's command failed in a window" >&2; exit 1; }
  echo "package.sh: the menu entry's command ($exec_line) ran in a window"
fi
cleanup
trap - EXIT
! installed || { echo "package.sh: totemwood is still installed" >&2; exit 1; }
[ ! -e /usr/bin/totemwood ] || { echo "package.sh: /usr/bin/totemwood is left behind" >&2; exit 1; }
echo "package.sh: $deb installs with apt, runs from another folder and removes cleanly"
