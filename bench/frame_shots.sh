#!/bin/sh
# Pictures of the drawn screens, for comparing the renderer before and after a change:
# headless (the software renderer) here, and windowed with OpenGL by bench_night
# (TW_BENCH_NIGHT_SHOTS=DIR) under xvfb-run, both stepped by the frame, not the wall clock.
#   bench/frame_shots.sh OUT_DIR [BUILD_DIR]
# Then: BUILD_DIR/bench/picture_diff BEFORE/x.png AFTER/x.png
set -eu
out=${1:?usage: frame_shots.sh OUT_DIR [BUILD_DIR]}
build=${2:-build-rel}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
game="$build/totemwood"
"$game" --headless --prefs "$tmp/night.json" --night 1 --seed 1 --screenshot-at 8 "$out/h_night.png" --frames 500 >/dev/null
"$game" --headless --prefs "$tmp/menu.json" --seed 1 --screenshot-at 2 "$out/h_menu.png" --frames 130 >/dev/null
printf '{"version": 1, "ints": {"Level": 2}, "floats": {}}' >"$tmp/home.json"
"$game" --headless --prefs "$tmp/home.json" --scene BedRoom --seed 1 --screenshot-at 3 "$out/h_home.png" --frames 200 >/dev/null
printf '{"version": 1, "ints": {"Level": 2, "DogsKilled": 7, "Souls": 12}, "floats": {}}' >"$tmp/reward.json"
"$game" --headless --prefs "$tmp/reward.json" --scene CountRewards --seed 1 --screenshot-at 10 "$out/h_reward.png" --frames 620 >/dev/null
