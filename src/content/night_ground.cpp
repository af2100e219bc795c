#include "content/night_ground.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/assets.hpp"

namespace tw::content {

std::uint32_t hash2(int x, int y, std::uint32_t salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^ salt;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

SpriteRef ground_sprite() {
  static const tw::SpriteRef s = [] {
    std::vector<tw::SpriteRef> tiles;
    for (int k = 0; k < 4; ++k) tiles.push_back(sprite("ground_" + std::to_string(k)));
    const int tw_ = static_cast<int>(tiles[0]->rect.w), th = static_cast<int>(tiles[0]->rect.h);
    const int W = tw_ * kGroundTiles, H = th * kGroundTiles;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    for (int ty = 0; ty < kGroundTiles; ++ty)
      for (int tx = 0; tx < kGroundTiles; ++tx) {
        // Mostly plain grass, now and then litter or bare earth.
        const std::uint32_t h = hash2(tx, ty, 0x6e16u);
        const int kind = (h % 10) < 6 ? 0 : static_cast<int>(1 + (h >> 8) % 3);
        const tw::Sprite& t = *tiles[static_cast<std::size_t>(kind)];
        const auto& src = t.texture->pixels();
        const int sw = t.texture->width();
        const bool fx = (h >> 16) & 1, fy = (h >> 17) & 1;
        for (int y = 0; y < th; ++y)
          for (int x = 0; x < tw_; ++x) {
            const int sx = static_cast<int>(t.rect.x) + (fx ? tw_ - 1 - x : x);
            const int sy = static_cast<int>(t.rect.y) + (fy ? th - 1 - y : y);
            const std::size_t si = (static_cast<std::size_t>(sy) * sw + sx) * 4;
            const std::size_t di = (static_cast<std::size_t>(ty * th + y) * W + tx * tw_ + x) * 4;
            for (int c = 0; c < 4; ++c) px[di + c] = src[si + c];
          }
      }
    auto tex = std::make_shared<tw::Texture>(W, H, std::move(px), "night_ground");
    return tw::make_sprite(tex, "night_ground", {0.5f, 0.5f}, tiles[0]->pixels_per_unit);
  }();
  return s;
}

}  // namespace tw::content
