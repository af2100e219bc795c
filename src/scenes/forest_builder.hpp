#pragma once
// The night forest from its map: the ground, the chunks of trees, rocks, bushes and light
// pools, and the navigation grid over the map's bounds.
//
// Objects made (roots):
//   Forest          `renderUniversal`: far chunks switch off (its Player is set by the caller)
//     don't disable the ground tiles (never switched)
//     chunk_X_Y     trees (circle colliders), rocks (colliders), bushes (none), light pools
//   NavGrid         NavGridSource over the map bounds
#include "content/map_data.hpp"
#include "platform/core/scene.hpp"

struct ForestDef {
  float chunkSize = 16.0f;       // units per side of a switched chunk
  float renderDistance = 30.0f;  // a chunk is on while its centre is this close to the player
};

// Returns the object "Forest".
tw::GameObject& build_forest(tw::Scene& s, const tw::content::ForestMap& map, const ForestDef& def);
