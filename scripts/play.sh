#!/bin/sh
# Installs what is missing, builds the game and starts it. Without a display the game runs
# headless for a few seconds and prints a one-line summary. Extra arguments go to the game
# (try --help); with none it opens the main menu. BUILD_DIR picks the build folder (default: build).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
jobs=$(scripts/jobs.sh)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF
cmake --build "$build_dir" --target totemwood -j "$jobs"
# The game itself refuses to start without a display; here, with none, it runs headless.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in
    *" --headless "* | *" --script "* | *" --windowed "* | *" --fullscreen "* | *" --help "* | *" --version "* | \
        *" --content-preview "*) ;;
    *) echo "play.sh: no display; running headless" >&2; set -- --headless "$@" ;;
  esac
fi
exec "$build_dir/totemwood" "$@"
