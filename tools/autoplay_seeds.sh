#!/bin/sh
# The autoplayer's win rates: night 1 and night 4, ten seeds each, headless, printing every
# summary line and then the rates. Builds the game in Release first (BUILD_DIR, default
# build-rel). SEEDS overrides the seeds ("1 2 3 ..."). Exits 1 when night 1 is won fewer than
# 9 times in 10 within the autoplayer's 600 game seconds (scaled to the number of seeds).
# Not part of ctest: a whole run plays twenty nights.
set -eu
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-rel}
seeds=${SEEDS:-"1 2 3 4 5 6 7 8 9 10"}
jobs=$(scripts/jobs.sh)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target totemwood -j "$jobs" >/dev/null

# Each night gets a store of its own, so the player's saves are never touched.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

count=0
for s in $seeds; do count=$((count + 1)); done

for night in 1 4; do
  won=0
  for s in $seeds; do
    line=$("$build_dir/totemwood" --headless --prefs "$tmp/prefs_${night}_$s.json" --night "$night" --seed "$s" \
      --autoplay 2>/dev/null | grep '^autoplay:' || true)
    [ -n "$line" ] || line="autoplay: night=$night (no summary: the run failed)"
    echo "seed $s $line"
    case "$line" in *result=won*) won=$((won + 1)) ;; esac
  done
  echo "night $night: won $won of $count"
  [ "$night" -eq 1 ] && night1_won=$won
done

# At least 9 in 10 on night 1.
if [ $((night1_won * 10)) -lt $((count * 9)) ]; then
  echo "night 1 win rate below 9 in 10" >&2
  exit 1
fi
