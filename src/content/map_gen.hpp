#pragma once
// The night forest's generator, used by tools/mapgen to write data/maps/forest.json. Everything
// follows from the seed through its own generator (no std distributions, whose results differ
// between standard libraries), so a seed gives the same file on every machine we build on.
#include <cstdint>
#include <string>

#include "content/map_data.hpp"

namespace tw::content {

struct ForestGenDef {
  std::uint64_t seed = 1;
  float half_size = 80.0f;  // bounds are -half_size..half_size on both axes
  int clearings = 10;
  int interior_trees = 1200;  // aimed for; the density field and the free ground decide the rest
  int totems = 14;
  int spiders = 22;
  int traps = 14;
  int spawn_points = 8;  // at most one per clearing
  float trail_width = 3.5f;
  // Far enough apart that the eye is needed to find the next one.
  float totem_spacing = 25.0f;
  // A night never starts with a totem in sight.
  float spawn_to_totem = 20.0f;
  // Free ground around every marker and spawn point, from a tree's or rock's collider.
  float marker_clearance = 2.0f;
  // Free ground on each side of a giant's curve, from a tree's or rock's collider.
  float path_clearance = 1.5f;
  // A giant's curve keeps this far from every spawn point, so no night starts in its cone.
  float spawn_to_path = 10.0f;
};

// Builds a forest. A seed whose layout cannot meet the rules is retried with derived seeds a
// few times; false (with `error` set) only if all of them fail.
bool generate_forest_map(const ForestGenDef& def, ForestMap& out, std::string& error);

}  // namespace tw::content
