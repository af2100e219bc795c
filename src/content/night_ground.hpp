#pragma once
// Pixel work for the night's ground, and the small position hash that scatters its tiles and
// the flips and kinds of what the scenes place.
#include <cstdint>

#include "platform/render/sprite.hpp"

namespace tw::content {

// A cheap, well-mixed hash of a grid position and a salt. Scenes use it where a pick must be
// the same on every run without touching the shared random generator.
std::uint32_t hash2(int x, int y, std::uint32_t salt);

// The night's ground: one picture of 8 x 8 ground tiles (16 x 16 units) that wraps onto itself,
// so copies laid side by side, unmirrored, show no seam and no repeating tile.
SpriteRef ground_sprite();

}  // namespace tw::content
