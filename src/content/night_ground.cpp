/*
 * Mixes grid coordinates in unsigned arithmetic, so negative positions and overflowing products
 * simply wrap, and fetches the ground picture by name.
 */
#include "content/night_ground.hpp"

#include "content/assets.hpp"

namespace tw::content {

std::uint32_t hash2(int x, int y, std::uint32_t salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^ salt;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

SpriteRef ground_sprite() { return sprite("ground_night"); }

}  // namespace tw::content
