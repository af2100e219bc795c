// The light map, post-processing and the mesh-drawn effects of Device.
#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/render/gfx/device_impl.hpp"

namespace tw::gfx {

void Device::begin_light_map(Color ambient) {
  Impl& d = *impl_;
  if (!d.drawing()) return;
  if (!d.target_stack.empty()) log_warning("gfx: light map begun inside a render target");
  d.in_light_map = true;
  d.set_target(d.light);
  SDL_SetRenderDrawColor(d.renderer, to_u8(ambient.r), to_u8(ambient.g), to_u8(ambient.b), 255);
  SDL_RenderClear(d.renderer);
  // Sprites drawn into the map use logical coordinates like everything else.
  SDL_RenderSetScale(d.renderer, 1.0f / static_cast<float>(d.def.light_map_divisor),
                     1.0f / static_cast<float>(d.def.light_map_divisor));
}

void Device::draw_light(const LightDraw& l) {
  Impl& d = *impl_;
  if (!d.drawing()) return;
  if (!d.in_light_map) {
    if (!d.warned_light) log_warning("gfx: draw_light outside begin_light_map/apply_light_map ignored");
    d.warned_light = true;
    return;
  }
  d.mesh.clear();
  append_light_mesh(l, d.mesh);
  d.submit(d.mesh, nullptr, Blend::Additive);
}

void Device::apply_light_map() {
  Impl& d = *impl_;
  if (!d.drawing() || !d.in_light_map) return;
  d.in_light_map = false;
  SDL_RenderSetScale(d.renderer, 1, 1);
  d.set_target(d.current_target());
  SDL_FRect dst{0, 0, static_cast<float>(d.def.logical_w), static_cast<float>(d.def.logical_h)};
  SDL_RenderCopyF(d.renderer, d.light, nullptr, &dst);
}

void Device::apply_post(const PostDraw& p) {
  Impl& d = *impl_;
  if (!d.drawing()) return;
  float w = static_cast<float>(d.def.logical_w), h = static_cast<float>(d.def.logical_h);
  if (p.grading) {
    // out = in * tint * contrast + mid grey * (1 - contrast) + lift: one multiply, one add.
    float c = clamp01(p.grade_contrast);
    Color mul{clamp01(p.grade_tint.r) * c, clamp01(p.grade_tint.g) * c, clamp01(p.grade_tint.b) * c, 1};
    if (!(mul == Color::white())) {
      SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_MOD);
      SDL_SetRenderDrawColor(d.renderer, to_u8(mul.r), to_u8(mul.g), to_u8(mul.b), 255);
      SDL_FRect all{0, 0, w, h};
      SDL_RenderFillRectF(d.renderer, &all);
    }
    float grey = 0.5f * (1 - c);
    Color add{grey + std::max(0.0f, p.grade_lift.r), grey + std::max(0.0f, p.grade_lift.g),
              grey + std::max(0.0f, p.grade_lift.b), 1};
    if (add.r > 0 || add.g > 0 || add.b > 0) draw_rect({0, 0, w, h}, add, Blend::Additive);
  }
  if (p.vignette && p.vignette_strength > 0) {
    d.mesh.clear();
    append_vignette_mesh(d.def.logical_w, d.def.logical_h, p.vignette_strength, p.vignette_softness, p.vignette_color,
                         d.mesh);
    d.submit(d.mesh, nullptr, Blend::Alpha);
  }
  if (p.grain && p.grain_amount > 0) {
    // Multiply by 1 - amount * (1 - noise): specks only darken, so black stays black.
    Uint8 a = to_u8(p.grain_amount);
    SDL_SetTextureColorMod(d.grain, a, a, a);
    SDL_SetTextureAlphaMod(d.grain, a);
    std::uint32_t f = p.grain_moving ? p.grain_frame : 0;
    std::uint32_t hsh = f * 2654435761u;
    int ox = -static_cast<int>(hsh % static_cast<std::uint32_t>(d.grain_size));
    int oy = -static_cast<int>((hsh >> 12) % static_cast<std::uint32_t>(d.grain_size));
    for (int y = oy; y < d.def.logical_h; y += d.grain_size)
      for (int x = ox; x < d.def.logical_w; x += d.grain_size) {
        SDL_Rect dst{x, y, d.grain_size, d.grain_size};
        SDL_RenderCopy(d.renderer, d.grain, nullptr, &dst);
      }
  }
}

void Device::draw_radial_fill(const RadialFillDraw& f) {
  Impl& d = *impl_;
  if (!d.drawing()) return;
  int tw = 0, th = 0;
  SDL_Texture* t = f.texture ? d.get(f.texture, &tw, &th) : nullptr;
  if (f.texture && !t) return;
  d.mesh.clear();
  append_radial_fill_mesh(f, d.mesh);
  if (!t) {
    d.submit(d.mesh, nullptr, f.blend);
    return;
  }
  SDL_FRect uv{0, 0, 1, 1};
  if (f.src.w > 0 && f.src.h > 0)
    uv = {f.src.x / static_cast<float>(tw), f.src.y / static_cast<float>(th), f.src.w / static_cast<float>(tw),
          f.src.h / static_cast<float>(th)};
  d.submit(d.mesh, t, f.blend, 1, &uv);
}

void Device::draw_water(const WaterDraw& w) {
  Impl& d = *impl_;
  if (!d.drawing()) return;
  SDL_Texture* t = d.get(w.texture);
  if (!t) return;
  d.mesh.clear();
  append_water_mesh(w, d.mesh);
  d.submit(d.mesh, t, Blend::Alpha);
}

void Device::draw_blurred(const SpriteDraw& s, float amount) {
  amount = clampf(amount, 0, 4);
  if (amount < 0.05f) {
    draw_sprite(s);
    return;
  }
  int tw = 0, th = 0;
  if (!texture_size(s.texture, tw, th)) return;
  float src_w = s.src.w > 0 ? s.src.w : static_cast<float>(tw);
  float scale = s.size.x != 0 ? std::fabs(s.size.x) / src_w : 1.0f;
  float r = amount * scale;
  // Copy k drawn at alpha 1/(k+1) keeps a running average of all copies so far.
  constexpr int kTaps = 9;
  const Vec2 offs[kTaps] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}};
  for (int k = 0; k < kTaps; ++k) {
    SpriteDraw c = s;
    c.pos = s.pos + offs[k] * r;
    c.color.a = s.color.a / static_cast<float>(k + 1);
    draw_sprite(c);
  }
}

}  // namespace tw::gfx
