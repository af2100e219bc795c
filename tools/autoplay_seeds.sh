#!/bin/sh
# The difficulty meter: the autoplayer's win rate on each night, for both of its skills, over
# 20 seeds (SEEDS overrides: "1 2 3 ..."; NIGHTS and SKILLS likewise), headless. "perfect" reads
# the whole scene; "human" sees only what is on screen and lit, reacts after 0.25 s and aims
# with a small error. Prints every summary line, then a table of wins per night and skill, and
# says where the human's curve does not fall from night to night. Builds the game in Release
# first (BUILD_DIR, default build-rel). Exits 1 when the perfect player wins night 1 fewer than
# 9 times in 10 within its 600 game seconds. Not part of ctest: a whole run plays 160 nights.
set -eu
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-rel}
seeds=${SEEDS:-"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"}
nights=${NIGHTS:-"1 2 3 4"}
skills=${SKILLS:-"perfect human"}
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

# One line per run, in parallel: "SKILL NIGHT SEED <summary>".
export TW_SEEDS_TMP="$tmp"
for skill in $skills; do
  for night in $nights; do
    for s in $seeds; do echo "$skill $night $s"; done
  done
done | xargs -P "$jobs" -n 3 sh -c '
  line=$("$0" --headless --prefs "$TW_SEEDS_TMP/prefs_$1_$2_$3.json" --night "$2" --seed "$3" --autoplay \
    --autoplay-skill "$1" 2>/dev/null | grep "^autoplay:" || true)
  [ -n "$line" ] || line="autoplay: night=$2 (no summary: the run failed)"
  echo "$1 $2 $3 $line"' "$build_dir/totemwood" >"$tmp/lines" 2>&1 || true
sort -k1,1 -k2,2n -k3,3n "$tmp/lines"

echo
printf '%-8s' "night"
for skill in $skills; do printf ' %-10s' "$skill"; done
echo
rc=0
for night in $nights; do
  printf '%-8s' "$night"
  for skill in $skills; do
    won=$(grep -c "^$skill $night .*result=won" "$tmp/lines" || true)
    printf ' %-10s' "$won/$count"
    eval "won_${skill}_$night=$won"
  done
  echo
done

# The human's curve should fall from night to night (night 1 at 90 % or more, night 4 above 0).
prev=""
for night in $nights; do
  eval "w=\${won_human_$night:-}"
  [ -n "$w" ] || continue
  if [ -n "$prev" ] && [ "$w" -ge "$prev" ]; then echo "note: human, night $night is won as often as or more than the night before ($w vs $prev)"; fi
  prev=$w
done
if [ -n "${won_human_1:-}" ] && [ $((won_human_1 * 10)) -lt $((count * 9)) ]; then echo "note: human, night 1 below 9 in 10"; fi
if [ -n "${won_human_4:-}" ] && [ "$won_human_4" -eq 0 ]; then echo "note: human, night 4 never won"; fi

if [ -n "${won_perfect_1:-}" ] && [ $((won_perfect_1 * 10)) -lt $((count * 9)) ]; then
  echo "night 1 win rate of the perfect player below 9 in 10" >&2
  rc=1
fi
exit $rc
