#pragma once
// Pixel work for the night's ground, and the small position hash that scatters its tiles and
// the flips and kinds of what the scenes place.
#include <cstdint>

#include "platform/render/sprite.hpp"

namespace tw::content {

// A cheap, well-mixed hash of a grid position and a salt. Scenes use it where a pick must be
// the same on every run without touching the shared random generator.
std::uint32_t hash2(int x, int y, std::uint32_t salt);

// Tiles per side of the ground texture: 16 x 16 ground tiles (32 x 32 units), repeated,
// mirrored at random by the scene.
inline constexpr int kGroundTiles = 16;

// One ground texture made from the generated tiles ("ground_0".."ground_3"): mostly plain
// grass, now and then litter or bare earth, each tile mirrored by the hash. Made once, shared.
SpriteRef ground_sprite();

}  // namespace tw::content
