// The renderer's texture atlas: small pixel-art textures share big pages (see AtlasPage), the
// rest get a texture of their own; entries go when their texture does.
#include <algorithm>
#include <cstring>

#include "platform/render/scene_renderer.hpp"

namespace tw::render_impl {

bool SceneRenderer::place_in_atlas(const Texture& t, TexEntry& e) {
  if (t.is_render_target() || t.smooth || t.pixels().empty()) return false;  // smooth ones would bleed
  int w = t.width(), h = t.height();
  if (w <= 0 || h <= 0 || w > kAtlasMaxSide || h > kAtlasMaxSide) return false;
  int bw = w + 2 * kBorder, bh = h + 2 * kBorder;
  auto fits = [&](AtlasPage& p) {
    if (p.row_x + bw > kPageSize) {  // next row
      p.row_x = 0;
      p.row_y += p.row_h;
      p.row_h = 0;
    }
    return p.row_y + bh <= kPageSize;
  };
  int index = -1;
  if (!pages_.empty() && fits(pages_.back())) index = static_cast<int>(pages_.size()) - 1;
  if (index < 0) {
    gfx::TextureId id = dev_->create_texture(kPageSize, kPageSize, nullptr, false);
    if (!id) return false;
    pages_.push_back({id});
    index = static_cast<int>(pages_.size()) - 1;
  }
  AtlasPage& p = pages_[static_cast<std::size_t>(index)];
  block_.resize(static_cast<std::size_t>(bw) * bh * 4);
  const std::uint8_t* src = t.pixels().data();
  for (int y = 0; y < bh; ++y) {
    int sy = std::clamp(y - kBorder, 0, h - 1);
    for (int x = 0; x < bw; ++x) {
      int sx = std::clamp(x - kBorder, 0, w - 1);
      std::memcpy(&block_[(static_cast<std::size_t>(y) * bw + x) * 4],
                  &src[(static_cast<std::size_t>(sy) * w + sx) * 4], 4);
    }
  }
  if (!dev_->update_texture_rect(p.id, p.row_x, p.row_y, bw, bh, block_.data())) return false;
  e.id = p.id;
  e.page = index;
  e.at = {static_cast<float>(p.row_x + kBorder), static_cast<float>(p.row_y + kBorder)};
  p.row_x += bw;
  p.row_h = std::max(p.row_h, bh);
  ++p.users;
  return true;
}

void SceneRenderer::release(TexEntry& e) {
  if (e.page < 0) {
    dev_->destroy_texture(e.id);
    return;
  }
  AtlasPage& p = pages_[static_cast<std::size_t>(e.page)];
  if (--p.users > 0) return;
  // Emptied: the last page starts over, others go (their slots stay, so indices hold).
  if (e.page + 1 == static_cast<int>(pages_.size())) {
    p.row_x = p.row_y = p.row_h = 0;
  } else {
    dev_->destroy_texture(p.id);
    p.id = {};
    p.row_y = kPageSize;  // full: never chosen again
  }
}

SceneRenderer::TexSlot SceneRenderer::texture_slot(const TextureRef& t) {
  if (!t) return {};
  auto it = textures_.find(t.get());
  // The address may belong to a texture made after an old one at the same place was freed.
  if (it != textures_.end() && it->second.owner.lock() == t) return {it->second.id, it->second.at, it->second.opaque};
  if (it != textures_.end()) {
    release(it->second);
    textures_.erase(it);
  }
  TexEntry e;
  e.owner = t;
  if (!place_in_atlas(*t, e)) {
    if (t->is_render_target()) {
      e.id = dev_->create_render_target(t->width(), t->height(), t->smooth);
    } else {
      e.id =
          dev_->create_texture(t->width(), t->height(), t->pixels().empty() ? nullptr : t->pixels().data(), t->smooth);
    }
  }
  if (!e.id) {
    warn_once("tex:" + t->name(), "Texture '" + t->name() + "' could not be made; its sprites are not drawn");
    return {};
  }
  // Known once: a texture's pixels do not change after it is made.
  const std::vector<std::uint8_t>& px = t->pixels();
  e.opaque = !t->is_render_target() && !px.empty();
  for (std::size_t i = 3; e.opaque && i < px.size(); i += 4) e.opaque = px[i] == 255;
  t->gpu_id = e.id.value;
  textures_[t.get()] = e;
  return {e.id, e.at, e.opaque};
}

void SceneRenderer::sweep_textures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      release(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tw::render_impl
