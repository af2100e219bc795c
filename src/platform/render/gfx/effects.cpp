// The light map, post-processing and the mesh-drawn effects of Device.
#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/render/gfx/device_impl.hpp"

namespace tw::gfx {

void Device::begin_light_map(Color ambient) {
  Impl& d = *impl_;
  if (!d.drawing(false)) return;
  if (!d.target_stack.empty()) log_warning("gfx: light map begun inside a render target");
  d.in_light_map = true;
  d.set_target(d.light);
  SDL_SetRenderDrawColor(d.renderer, to_u8(ambient.r), to_u8(ambient.g), to_u8(ambient.b), 255);
  SDL_RenderClear(d.renderer);
  d.note(DrawRecord::Kind::Clear, nullptr, SDL_BLENDMODE_NONE, {});
  // Sprites drawn into the map use logical coordinates like everything else.
  SDL_RenderSetScale(d.renderer, 1.0f / static_cast<float>(d.def.light_map_divisor),
                     1.0f / static_cast<float>(d.def.light_map_divisor));
}

void Device::draw_light(const LightDraw& l) {
  Impl& d = *impl_;
  if (!d.in_frame || !d.in_light_map) {
    if (!d.warned_light) log_warning("gfx: draw_light outside begin_light_map/end_light_map ignored");
    d.warned_light = true;
    return;
  }
  if (l.outer_radius <= 0) return;
  if (d.recording) {
    // Not a call of its own (the lights go as one batch), kept so the frame can be drawn again.
    DrawRecord r;
    r.kind = DrawRecord::Kind::Light;
    r.into = DrawRecord::Into::LightMap;
    r.blend = Blend::Additive;
    r.box = {l.center.x - l.outer_radius, l.center.y - l.outer_radius, 2 * l.outer_radius, 2 * l.outer_radius};
    d.rec.push_back(r);
  }
  // Lights collect into one batch, sent when the map ends or something else is drawn into it.
  std::size_t first = d.light_batch.vertices.size();
  append_light_mesh(l, d.light_batch);
  SDL_FRect tile = d.gradient_uv(l.inner_radius / l.outer_radius);
  for (std::size_t i = first; i < d.light_batch.vertices.size(); ++i) {
    Vec2& uv = d.light_batch.vertices[i].uv;
    uv = {tile.x + uv.x * tile.w, tile.y + uv.y * tile.h};
  }
}

void Device::end_light_map(const PostDraw* post) {
  Impl& d = *impl_;
  if (!d.drawing(false) || !d.in_light_map) return;  // drawing() also sends the light batch
  if (post) {
    d.post_multiply(*post, true);
    d.post_fused = true;
  }
  d.in_light_map = false;
  d.light_ready = true;
  SDL_RenderSetScale(d.renderer, 1, 1);
  d.set_target(d.current_target());
}

void Device::apply_light_map() {
  Impl& d = *impl_;
  if (!d.drawing(false)) return;
  end_light_map();
  if (!d.light_ready) return;
  d.light_ready = false;
  // The multiply itself happens at the next call: if that is apply_post, the post pass's own
  // multiply rides along in the light map and the frame saves a full-screen pass.
  d.light_pending = true;
}

namespace {

struct PostPlan {
  float contrast = 1;
  Color mul = Color::white();
  bool vignette = false, black_vignette = false, grain = false;
  bool has_multiply() const { return !(mul == Color::white()) || black_vignette || grain; }
};

PostPlan plan_post(const PostDraw& p) {
  PostPlan pl;
  pl.contrast = p.grading ? clamp01(p.grade_contrast) : 1.0f;
  float c = pl.contrast;
  if (p.grading) pl.mul = {clamp01(p.grade_tint.r) * c, clamp01(p.grade_tint.g) * c, clamp01(p.grade_tint.b) * c, 1};
  pl.vignette = p.vignette && p.vignette_strength > 0;
  pl.black_vignette = pl.vignette && p.vignette_color.r <= 0 && p.vignette_color.g <= 0 && p.vignette_color.b <= 0;
  pl.grain = p.grain && p.grain_amount > 0;
  return pl;
}

}  // namespace

// Every full-screen pass costs about as much as 500 sprites on llvmpipe, so the tint, the
// contrast scale, a black vignette and the grain make one multiply pass, and with lights that
// multiply goes into the light map instead:
//   out = in * light * tint * contrast * (1 - vignette) * grain + grey * (1 - contrast) + lift
void Device::Impl::post_multiply(const PostDraw& p, bool into_light_map) {
  PostPlan pl = plan_post(p);
  if (!pl.has_multiply()) return;
  float w = static_cast<float>(def.logical_w), h = static_cast<float>(def.logical_h);
  Mesh& m = mesh;
  m.clear();
  if (pl.black_vignette) {
    append_vignette_mesh(def.logical_w, def.logical_h, p.vignette_strength, p.vignette_softness, p.vignette_color, m);
  } else {
    m.vertices = {{{0, 0}, {}, {}}, {{w, 0}, {}, {}}, {{0, h}, {}, {}}, {{w, h}, {}, {}}};
    for (auto& v : m.vertices) v.color.a = 0;
    m.indices = {0, 2, 1, 1, 2, 3};
  }
  float ox = 0, oy = 0;
  if (pl.grain) {
    bake_grain(to_u8(p.grain_amount));
    std::uint32_t hsh = (p.grain_moving ? p.grain_frame : 0) * 2654435761u;
    ox = static_cast<float>(hsh % static_cast<std::uint32_t>(grain_w - light_w));
    oy = static_cast<float>((hsh >> 12) % static_cast<std::uint32_t>(grain_h - light_h));
  }
  float div = static_cast<float>(def.light_map_divisor);
  for (Vertex& v : m.vertices) {
    float keep = pl.black_vignette ? 1 - v.color.a : 1.0f;
    v.color = {pl.mul.r * keep, pl.mul.g * keep, pl.mul.b * keep, 1};
    v.uv = {(v.pos.x / div + ox) / static_cast<float>(grain_w), (v.pos.y / div + oy) / static_cast<float>(grain_h)};
  }
  if (into_light_map) {
    SDL_Texture* back = SDL_GetRenderTarget(renderer);
    if (back != light) set_target(light);
    SDL_RenderSetScale(renderer, 1 / div, 1 / div);
    submit_raw(m, pl.grain ? grain : nullptr, SDL_BLENDMODE_MOD);
    if (back != light) {
      SDL_RenderSetScale(renderer, 1, 1);
      set_target(back);
    }
  } else {
    submit_raw(m, pl.grain ? grain : nullptr, SDL_BLENDMODE_MOD);
  }
}

void Device::apply_post(const PostDraw& p) {
  Impl& d = *impl_;
  if (!d.in_frame) {
    d.drawing();  // the warning
    return;
  }
  // Lights applied just before: the multiply can still ride along in the light map.
  if (d.light_pending && !d.post_fused) {
    d.post_multiply(p, true);
    d.post_fused = true;
  }
  if (!d.drawing()) return;
  if (!d.post_fused) d.post_multiply(p, false);
  d.post_fused = false;
  PostPlan pl = plan_post(p);
  float w = static_cast<float>(d.def.logical_w), h = static_cast<float>(d.def.logical_h);
  if (pl.vignette && !pl.black_vignette) {
    d.mesh.clear();
    append_vignette_mesh(d.def.logical_w, d.def.logical_h, p.vignette_strength, p.vignette_softness, p.vignette_color,
                         d.mesh);
    d.submit(d.mesh, nullptr, Blend::Alpha);
  }
  if (p.grading) {
    float grey = 0.5f * (1 - pl.contrast);
    Color add{grey + std::max(0.0f, p.grade_lift.r), grey + std::max(0.0f, p.grade_lift.g),
              grey + std::max(0.0f, p.grade_lift.b), 1};
    if (add.r > 0 || add.g > 0 || add.b > 0) draw_rect({0, 0, w, h}, add, Blend::Additive);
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

namespace {
// The blur's copies: offsets in units of the amount, and a running average (copy k at alpha 1/(k+1)).
constexpr int kTaps = 9;
constexpr Vec2 kTapOffsets[kTaps] = {{0, 0},       {1, 0},         {-1, 0},       {0, 1},       {0, -1},
                                     {0.7f, 0.7f}, {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}};
}  // namespace

// Nine copies over the whole screen are nine full-screen passes. The cache makes them once at a
// zoom that puts every copy's offset on whole texels of the cache (at the usual amounts), so a
// sprite blurred there and drawn in one copy shows the same pixels as the nine copies would.
bool Device::Impl::draw_blur_cached(const SpriteDraw& s, float amount, SDL_Texture* tex) {
  // SDL's software renderer places and samples scaled copies by its own rounding, so the cache
  // would not show the same pixels there; it draws the copies as before.
  if (driver == "software" || !s.opaque || s.rotation != 0 || s.flip_x || s.flip_y || s.blend != Blend::Alpha ||
      to_u8(s.color.a) != 255 || current_target() != nullptr)
    return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  Rect src = s.src;
  if (src.w <= 0 || src.h <= 0) src = {0, 0, static_cast<float>(tw), static_cast<float>(th)};
  src = {std::floor(src.x), std::floor(src.y), std::floor(src.w), std::floor(src.h)};
  Vec2 size = (s.size.x == 0 && s.size.y == 0) ? Vec2{src.w, src.h} : s.size;
  if (size.x <= 0 || size.y <= 0 || src.w <= 0 || src.h <= 0) return false;
  const float sx = size.x / src.w, sy = size.y / src.h;
  const float r = amount * sx;  // as the copies would be offset on screen
  const Rect dst{s.pos.x - s.pivot.x * size.x, s.pos.y - s.pivot.y * size.y, size.x, size.y};
  // Only where every pixel on screen has all nine copies: their ragged edges must stay off it.
  const float w = static_cast<float>(def.logical_w), h = static_cast<float>(def.logical_h);
  if (dst.x + r > 0 || dst.y + r > 0 || dst.x + dst.w - r < w || dst.y + dst.h - r < h) return false;
  const int margin = static_cast<int>(std::ceil(std::max(amount, r / sy))) + 1;
  const int cw = (static_cast<int>(src.w) + 2 * margin) * kBlurZoom;
  const int ch = (static_cast<int>(src.h) + 2 * margin) * kBlurZoom;
  if (cw > 4096 || ch > 4096) return false;
  const std::uint32_t rgb = (std::uint32_t{to_u8(s.color.r)} << 16) | (std::uint32_t{to_u8(s.color.g)} << 8) |
                            std::uint32_t{to_u8(s.color.b)};
  const bool fresh = blur.target && blur.source == s.texture && blur.src.x == src.x && blur.src.y == src.y &&
                     blur.src.w == src.w && blur.src.h == src.h && blur.amount == amount && blur.rgb == rgb;
  if (!fresh) {
    if (!blur.target || blur.w != cw || blur.h != ch) {
      if (blur.target) SDL_DestroyTexture(blur.target);
      blur.target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, cw, ch);
      blur.w = cw;
      blur.h = ch;
      if (!blur.target) return false;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(tex, &mode);
    SDL_SetTextureScaleMode(blur.target, mode);
    set_target(blur.target);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    note(DrawRecord::Kind::Clear, nullptr, SDL_BLENDMODE_NONE, {});
    SDL_SetTextureColorMod(tex, to_u8(s.color.r), to_u8(s.color.g), to_u8(s.color.b));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const SDL_Rect part{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
                        static_cast<int>(src.h)};
    const float z = static_cast<float>(kBlurZoom);
    for (int k = 0; k < kTaps; ++k) {
      SDL_SetTextureAlphaMod(tex, to_u8(s.color.a / static_cast<float>(k + 1)));
      const SDL_FRect q{(static_cast<float>(margin) + kTapOffsets[k].x * r / sx) * z,
                        (static_cast<float>(margin) + kTapOffsets[k].y * r / sy) * z, src.w * z, src.h * z};
      SDL_RenderCopyF(renderer, tex, &part, &q);
      note(DrawRecord::Kind::Copy, tex, SDL_BLENDMODE_BLEND, {q.x, q.y, q.w, q.h});
    }
    set_target(nullptr);
    blur.source = s.texture;
    blur.src = src;
    blur.amount = amount;
    blur.rgb = rgb;
    blur.margin = margin;
  }
  touch_screen();
  const float m = static_cast<float>(blur.margin);
  const SDL_FRect q{dst.x - m * sx, dst.y - m * sy, (src.w + 2 * m) * sx, (src.h + 2 * m) * sy};
  // Opaque wherever it shows; a blend costs llvmpipe no more than an overwrite.
  SDL_SetTextureBlendMode(blur.target, SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer, blur.target, nullptr, &q);
  note(DrawRecord::Kind::Copy, blur.target, SDL_BLENDMODE_BLEND, {q.x, q.y, q.w, q.h});
  return true;
}

void Device::draw_blurred(const SpriteDraw& s, float amount) {
  Impl& d = *impl_;
  amount = clampf(amount, 0, 4);
  const bool settled = amount == d.last_blur_amount && s.texture == d.last_blur_source;
  d.last_blur_amount = amount;
  d.last_blur_source = s.texture;
  if (amount < 0.05f) {
    draw_sprite(s);
    return;
  }
  int tw = 0, th = 0;
  SDL_Texture* tex = d.get(s.texture, &tw, &th);
  if (!tex || !d.drawing(false)) return;
  // While the amount moves (the blur fading in or out) the copies are drawn each frame.
  if (settled && d.draw_blur_cached(s, amount, tex)) return;
  float src_w = s.src.w > 0 ? s.src.w : static_cast<float>(tw);
  float scale = s.size.x != 0 ? std::fabs(s.size.x) / src_w : 1.0f;
  float r = amount * scale;
  for (int k = 0; k < kTaps; ++k) {
    SpriteDraw c = s;
    c.opaque = false;
    c.pos = s.pos + kTapOffsets[k] * r;
    c.color.a = s.color.a / static_cast<float>(k + 1);
    std::size_t before = d.rec.size();
    draw_sprite(c);
    if (k > 0 && d.rec.size() > before) d.rec.back().repeat = true;
  }
}

}  // namespace tw::gfx
