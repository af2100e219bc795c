/*
 * Runs a frame on SDL's 2D renderer and owns the SDL objects behind it. create() builds the window
 * or surface, the renderer, and the light, gradient and grain textures; between begin_frame() and
 * present() the draw calls pass through Impl::drawing(), which first carries out work held back so
 * far: batched lights, a waiting light map multiply, the screen clear. Each draw is then reported
 * to note(), whose counts and records present() hands over as the last frame's. Textures are
 * reached through ids made of a slot index and a generation, so an id kept after destroy_texture()
 * resolves to nothing.
 */
#include "platform/render/gfx/device.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.hpp"
#include "platform/render/gfx/device_impl.hpp"

namespace tw::gfx {
namespace {

// An id holds the slot index in its low 20 bits and the slot's generation in the 12 above. Indices
// start at 1, so an index of 0 marks an empty id. Slot 3 in generation 2 gives (2 << 20) | 3 =
// 2097155.
constexpr std::uint32_t kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

// The result is an index for SDL_CreateRenderer, where -1 means the first driver that supports the
// requested flags. A name that is not found can therefore be passed straight on.
int find_driver(const std::string& name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
  }
  return -1;
}

// Extra texels the grain has over the light map in both directions: a 320x180 light map gets
// 448x308 grain.
constexpr int kGrainMargin = 128;

}  // namespace

// MUL also adds destination * (1 - source alpha), so it equals a plain multiply only for opaque
// sources. The light map and grain use MOD, which ignores source alpha.
SDL_BlendMode to_sdl(Blend b) {
  switch (b) {
    case Blend::Additive: return SDL_BLENDMODE_ADD;
    case Blend::Multiply: return SDL_BLENDMODE_MUL;
    case Blend::None: return SDL_BLENDMODE_NONE;
    case Blend::Alpha: break;
  }
  return SDL_BLENDMODE_BLEND;
}

// Adding 0.5 before the cast rounds to nearest instead of down: 0.5 becomes 127.5 + 0.5 = 128, and
// 1.0 becomes 255.5, cut to 255.
Uint8 to_u8(float c) { return static_cast<Uint8>(clamp01(c) * 255.0f + 0.5f); }

// Order matters: the text engine and the textures go before the renderer they were made with, the
// renderer before its surface or window, and the video subsystem last. Every handle is tested
// because create() may give up halfway and leave the rest null.
Device::Impl::~Impl() {
  text.reset();
  for (auto& s : slots)
    if (s.tex) SDL_DestroyTexture(s.tex);
  if (grain) SDL_DestroyTexture(grain);
  if (gradients) SDL_DestroyTexture(gradients);
  if (light) SDL_DestroyTexture(light);
  if (blur.target) SDL_DestroyTexture(blur.target);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (window) SDL_DestroyWindow(window);
  if (video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Resolves an id to its texture, or nullptr if it is empty, out of range or from an earlier
// generation of the slot. On nullptr w and h are left untouched.
SDL_Texture* Device::Impl::get(TextureId id, int* w, int* h) const {
  std::uint32_t index = (id.value & kIndexMask);
  if (index == 0 || index > slots.size()) return nullptr;
  const TextureSlot& s = slots[index - 1];
  if (!s.tex || s.gen != (id.value >> kIndexBits)) return nullptr;
  if (w) *w = s.w;
  if (h) *h = s.h;
  return s.tex;
}

// Gate for the draw calls; a false result means the caller must draw nothing. It may itself draw
// and switch blend state, so it has to run before the caller sets any renderer state. Pass touches
// = false when the coming call does not yet put anything on the screen, so that the waiting clear
// can keep waiting.
bool Device::Impl::drawing(bool touches) {
  if (in_frame) {
    if (in_light_map) flush_light_batch();  // keeps lights and sprites in the map in order
    // The light multiply must land before the new draw, or that draw would be darkened along with
    // the world beneath it.
    if (light_pending) flush_light();
    if (touches && current_target() == nullptr) touch_screen();
    return true;
  }
  if (!warned_outside) log_warning("gfx: draw call outside begin_frame/present ignored");
  warned_outside = true;
  return false;
}

// nullptr stands for the screen. An open render target wins over the light map, so a target begun
// while lights are being built gets the draws until it ends.
SDL_Texture* Device::Impl::current_target() const {
  if (!target_stack.empty()) return target_stack.back();
  return in_light_map ? light : nullptr;
}

// bound mirrors what SDL has set, which saves repeated switches. Code that calls
// SDL_SetRenderTarget directly must put the earlier target back, or this test would skip a switch
// that is needed.
void Device::Impl::set_target(SDL_Texture* t) {
  if (t == bound) return;
  bound = t;
  ++counts.target_switches;
  SDL_SetRenderTarget(renderer, t);
}

// Not an exact inverse of to_sdl: two SDL modes come back as Multiply, and a mode without its own
// case is reported as Alpha.
Blend from_sdl(SDL_BlendMode m) {
  switch (m) {
    case SDL_BLENDMODE_ADD: return Blend::Additive;
    case SDL_BLENDMODE_MOD:
    case SDL_BLENDMODE_MUL: return Blend::Multiply;
    case SDL_BLENDMODE_NONE: return Blend::None;
    default: return Blend::Alpha;
  }
}

// Call it after the draw, while the same target is still current, since the destination is read
// from current_target(). Counting goes on with recording off; only the record itself is skipped.
void Device::Impl::note(DrawRecord::Kind kind, SDL_Texture* tex, SDL_BlendMode mode, Rect box, int vertices,
                        bool light_copy) {
  ++counts.draws;
  if (kind == DrawRecord::Kind::Clear) ++counts.clears;
  DrawRecord r;
  r.kind = kind;
  SDL_Texture* into = current_target();
  r.into = into == nullptr ? DrawRecord::Into::Screen
           : into == light ? DrawRecord::Into::LightMap
                           : DrawRecord::Into::Target;
  float tw = static_cast<float>(def.logical_w), th = static_cast<float>(def.logical_h);
  if (r.into == DrawRecord::Into::Target) {
    SDL_QueryTexture(into, nullptr, nullptr, &r.target_w, &r.target_h);
    tw = static_cast<float>(r.target_w);
    th = static_cast<float>(r.target_h);
  }
  if (kind == DrawRecord::Kind::Clear) box = {0, 0, tw, th};
  // Full screen here means covering the whole destination, so filling a small render target edge
  // to edge counts too. Boxes for the screen and the light map are compared in logical pixels.
  if (box.x <= 0 && box.y <= 0 && box.x + box.w >= tw && box.y + box.h >= th) ++counts.full_screen;
  if (!recording) return;
  r.blend = from_sdl(mode);
  r.light_map = light_copy;
  if (tex) {
    SDL_QueryTexture(tex, nullptr, nullptr, &r.tex_w, &r.tex_h);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(tex, &scale);
    r.smooth = scale != SDL_ScaleModeNearest;
  }
  r.vertices = vertices;
  r.box = box;
  rec.push_back(r);
}

// llvmpipe renders a target in tiles and must load every tile again when drawing resumes
// on a target it switched away from, unless drawing resumes with a clear. So the clear waits
// until the picture is first drawn: a light map built before the world then costs no reload.
void Device::Impl::touch_screen() {
  // Runs at most once per frame, since begin_frame() raises the flag and this lowers it. The
  // caller must have the screen bound, or the clear would wipe another target.
  if (!clear_pending) return;
  clear_pending = false;
  SDL_SetRenderDrawColor(renderer, to_u8(clear_color.r), to_u8(clear_color.g), to_u8(clear_color.b), 255);
  SDL_RenderClear(renderer);  // the bars too; present() paints them black afterwards
  note(DrawRecord::Kind::Clear, nullptr, SDL_BLENDMODE_NONE, {});
}

// Stretches the smaller light map over the logical picture; its linear filter hides the lower
// resolution and the MOD blend set in create() does the multiplying. The flag drops first, so the
// map is applied once.
void Device::Impl::flush_light() {
  light_pending = false;
  if (current_target() == nullptr) touch_screen();
  SDL_FRect dst{0, 0, static_cast<float>(def.logical_w), static_cast<float>(def.logical_h)};
  SDL_RenderCopyF(renderer, light, nullptr, &dst);
  note(DrawRecord::Kind::Copy, light, SDL_BLENDMODE_MOD, {dst.x, dst.y, dst.w, dst.h}, 4, true);
}

bool Device::Impl::make_gradients() {
  // Rounds up to fit kGradientSteps + 1 tiles, because both ratio 0 and ratio 1 have one. With 16
  // steps in 4 columns, for instance, 17 tiles would need (16 + 4) / 4 = 5 rows.
  constexpr int kRows = (kGradientSteps + kGradientCols) / kGradientCols;
  constexpr int kW = kGradientTile * kGradientCols, kH = kGradientTile * kRows;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4, 0);
  // Half a tile spans kLightTextureReach light radii, so dividing a texel distance by this gives
  // the distance in radii that the falloff takes.
  float texels_per_radius = kGradientTile * 0.5f / kLightTextureReach;
  for (int k = 0; k <= kGradientSteps; ++k) {
    int x0 = (k % kGradientCols) * kGradientTile, y0 = (k / kGradientCols) * kGradientTile;
    float ratio = static_cast<float>(k) / kGradientSteps;
    for (int y = 0; y < kGradientTile; ++y)
      for (int x = 0; x < kGradientTile; ++x) {
        // The half texel measures from the texel's centre, which keeps the gradient symmetric
        // about the middle of the tile.
        float dx = static_cast<float>(x) + 0.5f - kGradientTile * 0.5f;
        float dy = static_cast<float>(y) + 0.5f - kGradientTile * 0.5f;
        float v = light_radial_falloff(std::sqrt(dx * dx + dy * dy) / texels_per_radius, ratio);
        std::uint8_t* q = &px[(static_cast<std::size_t>(y0 + y) * kW + x0 + x) * 4];
        q[0] = q[1] = q[2] = to_u8(v);
      }
  }
  // Alpha is opaque everywhere, spare tiles included, so the brightness sits in the colour
  // channels alone.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  gradients = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kW, kH);
  if (!gradients) return false;
  SDL_UpdateTexture(gradients, nullptr, px.data(), kW * 4);
  SDL_SetTextureScaleMode(gradients, SDL_ScaleModeLinear);
  return true;
}

// Picks the tile whose ratio is nearest and returns its part of the atlas, to be passed to
// submit() as uv_rect. It must compute the layout exactly as make_gradients() does. With 16 steps
// in 4 columns, ratio 0.5 gives k = 8, which is column 0 of row 2.
SDL_FRect Device::Impl::gradient_uv(float inner_ratio) const {
  constexpr int kRows = (kGradientSteps + kGradientCols) / kGradientCols;
  int k = static_cast<int>(std::lround(clamp01(inner_ratio) * kGradientSteps));
  float tw = 1.0f / kGradientCols, th = 1.0f / kRows;
  return {static_cast<float>(k % kGradientCols) * tw, static_cast<float>(k / kGradientCols) * th, tw, th};
}

// Draws the gathered lights in one call. It goes straight to submit() and not through drawing(),
// which calls this function.
void Device::Impl::flush_light_batch() {
  if (light_batch.indices.empty()) return;
  submit(light_batch, gradients, Blend::Additive);
  light_batch.clear();
}

// The grain multiplies by 1 - level * (1 - noise): specks only darken, so black stays black.
void Device::Impl::bake_grain(int level) {
  // Building and uploading the whole texture is costly, so it happens only when the level changes.
  if (level == grain_level) return;
  grain_level = level;
  std::vector<std::uint8_t> px(grain_noise.size() * 4);
  for (std::size_t i = 0; i < grain_noise.size(); ++i) {
    // Level runs 0 to 255, which keeps the result within a byte. At level 51, noise 55 gives 255 -
    // 51 * 200 / 255 = 215, while noise 255 stays 255 at every level.
    int v = 255 - level * (255 - grain_noise[i]) / 255;
    px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = static_cast<std::uint8_t>(v);
    px[i * 4 + 3] = 255;
  }
  SDL_UpdateTexture(grain, nullptr, px.data(), grain_w * 4);
}

void Device::Impl::submit(const Mesh& m, SDL_Texture* tex, Blend blend, float scale, const SDL_FRect* uv_rect) {
  submit_raw(m, tex, to_sdl(blend), scale, uv_rect);
}

// Takes a raw SDL mode for blends the Blend enum cannot name. scale applies to positions only.
// With uv_rect the mesh's 0..1 coordinates are mapped into that part of the texture: u = 0.5 in a
// rect at x 0.25, width 0.25, becomes 0.375.
void Device::Impl::submit_raw(const Mesh& m, SDL_Texture* tex, SDL_BlendMode mode, float scale,
                              const SDL_FRect* uv_rect) {
  if (m.indices.empty()) return;
  // sdl_v is a scratch buffer kept between calls, so its contents last only until the next submit.
  sdl_v.resize(m.vertices.size());
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    const Vertex& v = m.vertices[i];
    SDL_Vertex& o = sdl_v[i];
    o.position = {v.pos.x * scale, v.pos.y * scale};
    o.color = {to_u8(v.color.r), to_u8(v.color.g), to_u8(v.color.b), to_u8(v.color.a)};
    o.tex_coord = uv_rect ? SDL_FPoint{uv_rect->x + v.uv.x * uv_rect->w, uv_rect->y + v.uv.y * uv_rect->h}
                          : SDL_FPoint{v.uv.x, v.uv.y};
  }
  // Untextured geometry takes the draw blend mode, textured geometry the texture's.
  SDL_SetRenderDrawBlendMode(renderer, mode);
  if (tex) {
    SDL_SetTextureBlendMode(tex, mode);
    // The mods stay on a texture between draws, so a tint left by draw_sprite() would otherwise
    // colour this geometry as well. Here the colour comes from the vertices alone.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  SDL_RenderGeometry(renderer, tex, sdl_v.data(), static_cast<int>(sdl_v.size()), m.indices.data(),
                     static_cast<int>(m.indices.size()));
  // The bounding box is needed only for the counts and the record. It starts inside out so that
  // the first vertex sets all four sides.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const SDL_Vertex& o : sdl_v) {
    x0 = std::min(x0, o.position.x);
    y0 = std::min(y0, o.position.y);
    x1 = std::max(x1, o.position.x);
    y1 = std::max(y1, o.position.y);
  }
  note(DrawRecord::Kind::Geometry, tex, mode, {x0, y0, x1 - x0, y1 - y0}, static_cast<int>(sdl_v.size()));
}

Device::Device(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which device.hpp only
// declares.
Device::~Device() = default;

std::unique_ptr<Device> Device::create(const DeviceDef& def) {
  // Returning early is enough to clean up: impl is destroyed on the way out and releases whatever
  // was made so far.
  auto fail = [](const std::string& what) {
    log_error("gfx: cannot create the drawing device: " + what);
    return std::unique_ptr<Device>();
  };
  if (def.logical_w <= 0 || def.logical_h <= 0 || def.logical_w > 8192 || def.logical_h > 8192)
    return fail("logical size " + std::to_string(def.logical_w) + "x" + std::to_string(def.logical_h) +
                " out of range");
  auto impl = std::make_unique<Impl>();
  impl->def = def;
  // The clamped divisor lives in the copy, so the sizes below divide by d.def's value and not by
  // the caller's. This also rules out a division by zero.
  impl->def.light_map_divisor = std::clamp(def.light_map_divisor, 1, 4);
  Impl& d = *impl;
  if (def.mode == DeviceDef::Offscreen) {
    // No video driver needed: a software renderer drawing into a plain surface.
    d.surface = SDL_CreateRGBSurfaceWithFormat(0, def.logical_w, def.logical_h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!d.surface) return fail(SDL_GetError());
    d.renderer = SDL_CreateSoftwareRenderer(d.surface);
    if (!d.renderer) return fail(SDL_GetError());
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("video: ") + SDL_GetError());
    d.video_started = true;
    d.window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.logical_w,
                                def.logical_h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!d.window) return fail(std::string("window: ") + SDL_GetError());
    Uint32 vsync = def.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // A driver given by name wins over prefer_software. If the named one cannot be made, SDL's
    // accelerated pick is tried next and the software renderer last; only when all fail does
    // create() give up.
    std::string wanted = !def.driver.empty() ? def.driver : def.prefer_software ? "software" : "";
    if (!wanted.empty()) {
      // Picking a driver by name switches SDL's batching off unless it is asked for again.
      SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
      int index = find_driver(wanted);
      if (index < 0) log_warning("gfx: render driver \"" + wanted + "\" not available; using SDL's default");
      d.renderer = SDL_CreateRenderer(d.window, index, vsync | (wanted == "software" ? SDL_RENDERER_SOFTWARE : 0));
    }
    if (!d.renderer)
      d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    if (!d.renderer) {
      SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
      d.renderer = SDL_CreateRenderer(d.window, find_driver("software"), SDL_RENDERER_SOFTWARE | vsync);
    }
    if (!d.renderer) return fail(std::string("renderer: ") + SDL_GetError());
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(d.renderer, &info) == 0) d.driver = info.name;
  // The light map is itself a render target, so a renderer without them cannot be used at all.
  if (!SDL_RenderTargetSupported(d.renderer)) return fail("renderer " + d.driver + " has no render targets");

  // At 1280x720 with divisor 4 this is 320x180. The lower bound of 1 covers a logical side shorter
  // than the divisor.
  d.light_w = std::max(1, def.logical_w / d.def.light_map_divisor);
  d.light_h = std::max(1, def.logical_h / d.def.light_map_divisor);
  d.light = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, d.light_w, d.light_h);
  // Grain at light map resolution, so it looks the same whether it rides along with the
  // light map's multiply or goes over the picture on its own.
  d.grain_w = d.light_w + kGrainMargin;
  d.grain_h = d.light_h + kGrainMargin;
  d.grain = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, d.grain_w, d.grain_h);
  if (!d.light || !d.grain || !d.make_gradients()) return fail(std::string("light map: ") + SDL_GetError());
  SDL_SetTextureScaleMode(d.light, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(d.light, SDL_BLENDMODE_MOD);
  SDL_SetTextureBlendMode(d.grain, SDL_BLENDMODE_MOD);
  SDL_SetTextureScaleMode(d.grain, SDL_ScaleModeLinear);
  d.grain_noise.resize(static_cast<std::size_t>(d.grain_w) * d.grain_h);
  // A xorshift generator with a fixed seed, so the noise is the same on every run. The seed must
  // not be zero, as zero would only produce zeros. The grain texture gets its pixels later, from
  // bake_grain().
  std::uint32_t seed = 0x9E3779B9u;
  for (auto& v : d.grain_noise) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    v = static_cast<std::uint8_t>(seed >> 24);
  }
  d.text = std::make_unique<TextEngine>(d.renderer, def.font_dirs);
  log("gfx: " + std::string(def.mode == DeviceDef::Offscreen ? "offscreen" : "window") + " " +
      std::to_string(def.logical_w) + "x" + std::to_string(def.logical_h) + ", renderer " + d.driver);
  // The constructor is private, which std::make_unique cannot reach.
  return std::unique_ptr<Device>(new Device(std::move(impl)));
}

int Device::logical_w() const { return impl_->def.logical_w; }
int Device::logical_h() const { return impl_->def.logical_h; }
const char* Device::driver_name() const { return impl_->driver.c_str(); }
bool Device::offscreen() const { return impl_->window == nullptr; }

void Device::set_fullscreen(bool on) {
  if (!impl_->window || on == impl_->fullscreen) return;
  // The size has to be read before the switch, while the window still has it.
  if (on) SDL_GetWindowSize(impl_->window, &impl_->windowed_w, &impl_->windowed_h);
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log_warning(std::string("gfx: fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  // Reached only after SDL accepted the switch, so a failed attempt leaves the flag telling the
  // real state and can be repeated.
  impl_->fullscreen = on;
  if (!on && impl_->windowed_w > 0 && impl_->windowed_h > 0) {
    SDL_SetWindowSize(impl_->window, impl_->windowed_w, impl_->windowed_h);
    SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}
void Device::set_whole_pixels(bool on) { impl_->whole_pixels = on; }
bool Device::set_vsync(bool on) {
  if (!impl_->renderer) return false;
  if (SDL_RenderSetVSync(impl_->renderer, on ? 1 : 0) == 0) return true;
  log_warning(std::string("gfx: vsync switch failed: ") + SDL_GetError());
  return false;
}
bool Device::fullscreen() const { return impl_->fullscreen; }
void Device::set_window_size(int w, int h) {
  if (impl_->window && w > 0 && h > 0) SDL_SetWindowSize(impl_->window, w, h);
}

// Computed afresh from the current output size. begin_frame() keeps its own copy, so a resize
// during a frame does not move what is being drawn. Off screen the output equals the logical size.
Letterbox Device::letterbox() const {
  int ow = impl_->def.logical_w, oh = impl_->def.logical_h;
  if (impl_->window) SDL_GetRendererOutputSize(impl_->renderer, &ow, &oh);
  return fit_letterbox(ow, oh, impl_->def.logical_w, impl_->def.logical_h, impl_->whole_pixels);
}

// Needs both sizes: the point comes in window units while the letterbox is in output pixels, and
// the two differ on high-density displays.
Vec2 Device::window_to_logical(Vec2 pt) const {
  int ow = impl_->def.logical_w, oh = impl_->def.logical_h, ww = ow, wh = oh;
  if (impl_->window) {
    SDL_GetRendererOutputSize(impl_->renderer, &ow, &oh);
    SDL_GetWindowSize(impl_->window, &ww, &wh);
  }
  return gfx::window_to_logical(fit_letterbox(ow, oh, impl_->def.logical_w, impl_->def.logical_h, impl_->whole_pixels),
                                pt, ww, wh, ow, oh);
}

// The position is already a fraction, so the output size is enough and the window size plays no
// part.
Vec2 Device::touch_to_logical(Vec2 n) const {
  int ow = impl_->def.logical_w, oh = impl_->def.logical_h;
  if (impl_->window) SDL_GetRendererOutputSize(impl_->renderer, &ow, &oh);
  return gfx::touch_to_logical(fit_letterbox(ow, oh, impl_->def.logical_w, impl_->def.logical_h, impl_->whole_pixels),
                               n, ow, oh);
}

TextureId Device::create_texture(int w, int h, const std::uint8_t* rgba, bool smooth) {
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    log_error("gfx: texture size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
    return {};
  }
  SDL_Texture* t = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) {
    log_error(std::string("gfx: cannot create texture: ") + SDL_GetError());
    return {};
  }
  if (rgba) {
    SDL_UpdateTexture(t, nullptr, rgba, w * 4);
  } else {
    // A new SDL texture has undefined contents, so the transparent start has to be uploaded.
    std::vector<std::uint8_t> zero(static_cast<std::size_t>(w) * h * 4, 0);
    SDL_UpdateTexture(t, nullptr, zero.data(), w * 4);
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  std::uint32_t index;
  // A freed slot is reused first and keeps the generation destroy_texture() gave it, which is what
  // sets the new id apart from the old one.
  if (!impl_->free_slots.empty()) {
    index = impl_->free_slots.back();
    impl_->free_slots.pop_back();
  } else {
    // Checked before growing, so the highest index handed out is kIndexMask and never spills into
    // the generation bits.
    if (impl_->slots.size() >= kIndexMask) {
      SDL_DestroyTexture(t);
      log_error("gfx: too many textures");
      return {};
    }
    impl_->slots.emplace_back();
    index = static_cast<std::uint32_t>(impl_->slots.size());
  }
  TextureSlot& s = impl_->slots[index - 1];
  s.tex = t;
  s.w = w;
  s.h = h;
  s.target = false;
  return TextureId{(static_cast<std::uint32_t>(s.gen) << kIndexBits) | index};
}

bool Device::update_texture(TextureId id, const std::uint8_t* rgba) {
  int w = 0, h = 0;
  SDL_Texture* t = impl_->get(id, &w, &h);
  // get() has already proved the index valid, so the slot lookup cannot run out of range. Render
  // targets are refused, as their pixels come from drawing.
  if (!t || !rgba || impl_->slots[(id.value & kIndexMask) - 1].target) return false;
  return SDL_UpdateTexture(t, nullptr, rgba, w * 4) == 0;
}

bool Device::update_texture_rect(TextureId id, int x, int y, int w, int h, const std::uint8_t* rgba) {
  int tw = 0, th = 0;
  SDL_Texture* t = impl_->get(id, &tw, &th);
  if (!t || !rgba || impl_->slots[(id.value & kIndexMask) - 1].target) return false;
  // The block must fit as a whole; nothing is clipped. Its rows are tightly packed, w * 4 bytes
  // each, whatever the texture's width.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > tw || y + h > th) return false;
  SDL_Rect r{x, y, w, h};
  return SDL_UpdateTexture(t, &r, rgba, w * 4) == 0;
}

TextureId Device::create_render_target(int w, int h, bool smooth) {
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    log_error("gfx: render target size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
    return {};
  }
  // Made as a plain texture slot first so the id bookkeeping lives in one place.
  TextureId id = create_texture(1, 1, nullptr, smooth);
  if (!id) return {};
  // Taken only after create_texture(), which may grow the slot list and move its elements.
  TextureSlot& s = impl_->slots[(id.value & kIndexMask) - 1];
  SDL_Texture* t = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) {
    log_error(std::string("gfx: cannot create render target: ") + SDL_GetError());
    destroy_texture(id);
    return {};
  }
  // The 1x1 placeholder gives way to the real target under the same id and generation.
  SDL_DestroyTexture(s.tex);
  s.tex = t;
  s.w = w;
  s.h = h;
  s.target = true;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // Bypasses set_target() and restores the earlier target, so bound stays true and the frame's
  // switch count is unaffected. The clear is needed because a new target's contents are undefined.
  SDL_Texture* prev = SDL_GetRenderTarget(impl_->renderer);
  SDL_SetRenderTarget(impl_->renderer, t);
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 0);
  SDL_RenderClear(impl_->renderer);
  SDL_SetRenderTarget(impl_->renderer, prev);
  return id;
}

void Device::destroy_texture(TextureId id) {
  SDL_Texture* t = impl_->get(id);
  if (!t) return;
  std::uint32_t index = id.value & kIndexMask;
  TextureSlot& s = impl_->slots[index - 1];
  // A target still on the stack would be bound again by end_target(), so it has to stay alive
  // until it is closed.
  if (std::find(impl_->target_stack.begin(), impl_->target_stack.end(), t) != impl_->target_stack.end()) {
    log_warning("gfx: render target destroyed while drawing into it; ignored");
    return;
  }
  SDL_DestroyTexture(t);
  s.tex = nullptr;
  // The generation has 12 bits, so 4095 wraps to 1 and skips 0. Every id given out for the old
  // texture now fails the comparison in get().
  s.gen = static_cast<std::uint16_t>(s.gen + 1 == (1u << (32 - kIndexBits)) ? 1 : s.gen + 1);
  impl_->free_slots.push_back(index);
}

bool Device::texture_size(TextureId id, int& w, int& h) const { return impl_->get(id, &w, &h) != nullptr; }

void Device::begin_frame(Color clear) {
  Impl& d = *impl_;
  if (d.in_frame) log_warning("gfx: begin_frame without present; the frame starts over");
  d.in_frame = true;
  d.counts = {};
  d.rec.clear();
  d.in_light_map = false;
  d.light_batch.clear();
  d.light_ready = false;
  d.light_pending = false;
  d.post_fused = false;
  d.target_stack.clear();
  // The screen must be bound before letterbox() asks for the output size, since SDL reports a
  // bound target's size instead.
  d.set_target(nullptr);
  SDL_RenderSetViewport(d.renderer, nullptr);
  SDL_RenderSetScale(d.renderer, 1, 1);
  d.lb = letterbox();
  // Whole pixels for the viewport; the scale maps logical px onto it exactly.
  d.viewport = {static_cast<int>(std::lround(d.lb.x)), static_cast<int>(std::lround(d.lb.y)),
                std::max(1, static_cast<int>(std::lround(d.lb.w))), std::max(1, static_cast<int>(std::lround(d.lb.h)))};
  // Only noted here; touch_screen() does the clearing at the first draw on the screen, or in
  // present() if nothing was drawn.
  d.clear_pending = true;
  d.clear_color = clear;
  // The viewport goes in while the scale is still 1, because SDL multiplies it by the current
  // scale. A viewport 1920 wide for 1280 logical pixels then gives a scale of 1.5.
  SDL_RenderSetViewport(d.renderer, &d.viewport);
  SDL_RenderSetScale(d.renderer, static_cast<float>(d.viewport.w) / static_cast<float>(d.def.logical_w),
                     static_cast<float>(d.viewport.h) / static_cast<float>(d.def.logical_h));
}

void Device::draw_sprite(const SpriteDraw& s) {
  if (!impl_->drawing()) return;
  int tw = 0, th = 0;
  SDL_Texture* t = impl_->get(s.texture, &tw, &th);
  if (!t) return;
  SDL_Rect src{static_cast<int>(s.src.x), static_cast<int>(s.src.y), static_cast<int>(s.src.w),
               static_cast<int>(s.src.h)};
  // An empty source rectangle means the whole texture, and a size of exactly 0 by 0 means the
  // source's own size.
  if (s.src.w <= 0 || s.src.h <= 0) src = {0, 0, tw, th};
  Vec2 size = (s.size.x == 0 && s.size.y == 0) ? Vec2{static_cast<float>(src.w), static_cast<float>(src.h)} : s.size;
  // Negative sizes mirror, as a negative scale would.
  bool fx = s.flip_x != (size.x < 0), fy = s.flip_y != (size.y < 0);
  size = {std::fabs(size.x), std::fabs(size.y)};
  if (size.x <= 0 || size.y <= 0) return;
  // The pivot is a fraction of the size and lands on pos. A 32x16 sprite at (100, 50) with pivot
  // (0.5, 1) starts at (84, 34). Rotation turns about the same point.
  SDL_FPoint pivot{s.pivot.x * size.x, s.pivot.y * size.y};
  SDL_FRect dst{s.pos.x - pivot.x, s.pos.y - pivot.y, size.x, size.y};
  // Tint, alpha and blend belong to the texture and outlast the call, so all of them are set for
  // every sprite.
  SDL_SetTextureColorMod(t, to_u8(s.color.r), to_u8(s.color.g), to_u8(s.color.b));
  SDL_SetTextureAlphaMod(t, to_u8(s.color.a));
  SDL_SetTextureBlendMode(t, to_sdl(s.blend));
  int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
  if (s.rotation == 0 && flip == 0) {
    SDL_RenderCopyF(impl_->renderer, t, &src, &dst);
  } else {
    // SDL turns clockwise on screen; ours is counter-clockwise like the world's.
    SDL_RenderCopyExF(impl_->renderer, t, &src, &dst, -s.rotation, &pivot, static_cast<SDL_RendererFlip>(flip));
  }
  impl_->note(DrawRecord::Kind::Copy, t, to_sdl(s.blend), {dst.x, dst.y, dst.w, dst.h});
}

void Device::draw_geometry(const Vertex* v, int count, const int* indices, int index_count, TextureId texture,
                           Blend blend) {
  if (!impl_->drawing() || !v || count <= 0) return;
  SDL_Texture* t = texture ? impl_->get(texture) : nullptr;
  // A given id that no longer resolves draws nothing; falling through would paint the triangles
  // untextured.
  if (texture && !t) return;
  Mesh& m = impl_->mesh;
  m.clear();
  m.vertices.assign(v, v + count);
  if (indices && index_count > 0) {
    for (int i = 0; i + 2 < index_count; i += 3) {
      if (indices[i] < 0 || indices[i] >= count || indices[i + 1] < 0 || indices[i + 1] >= count ||
          indices[i + 2] < 0 || indices[i + 2] >= count)
        continue;  // a bad index drops its triangle instead of reading past the array
      m.indices.insert(m.indices.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
  } else {
    // Vertices left over after the last full triple are dropped: 7 vertices make 2 triangles.
    for (int i = 0; i + 2 < count; i += 3) m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
  }
  impl_->submit(m, t, blend);
}

void Device::draw_rect(Rect r, Color c, Blend blend) {
  if (!impl_->drawing() || r.w <= 0 || r.h <= 0) return;
  SDL_SetRenderDrawBlendMode(impl_->renderer, to_sdl(blend));
  SDL_SetRenderDrawColor(impl_->renderer, to_u8(c.r), to_u8(c.g), to_u8(c.b), to_u8(c.a));
  SDL_FRect fr{r.x, r.y, r.w, r.h};
  SDL_RenderFillRectF(impl_->renderer, &fr);
  impl_->note(DrawRecord::Kind::Fill, nullptr, to_sdl(blend), r);
}

void Device::draw_rect_outline(Rect r, Color c, float t) {
  if (t <= 0) return;
  draw_rect({r.x, r.y, r.w, t}, c);
  draw_rect({r.x, r.y + r.h - t, r.w, t}, c);
  // The sides run between the top and bottom strips, so a translucent colour does not blend twice
  // in the corners. When the height is 2 * t or less nothing remains for them and draw_rect()
  // drops them.
  draw_rect({r.x, r.y + t, t, r.h - 2 * t}, c);
  draw_rect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

void Device::draw_line(Vec2 a, Vec2 b, Color c, float thickness) {
  Vec2 d = (b - a).normalized();
  if (d == Vec2{} || thickness <= 0) return;
  // Perpendicular to the line and half as long as it is thick. From (0, 0) to (10, 0) with
  // thickness 2 this is (0, 1), so the quad spans y -1 to 1.
  Vec2 n = Vec2{-d.y, d.x} * (thickness * 0.5f);
  Vertex q[4] = {{a + n, c, {}}, {b + n, c, {}}, {a - n, c, {}}, {b - n, c, {}}};
  int idx[6] = {0, 2, 1, 1, 2, 3};
  draw_geometry(q, 4, idx, 6);
}

void Device::draw_fade(Color c) {
  // An invisible fade would still cost a full-screen draw.
  if (c.a <= 0) return;
  draw_rect({0, 0, static_cast<float>(logical_w()), static_cast<float>(logical_h())}, c);
}

void Device::begin_target(TextureId id, bool clear, Color cc) {
  if (!impl_->drawing(false)) return;
  SDL_Texture* t = impl_->get(id);
  if (!t || !impl_->slots[(id.value & kIndexMask) - 1].target) {
    log_warning("gfx: begin_target on something that is not a render target; drawing goes on as before");
    // Pushing the current target again keeps the matching end_target() balanced; without it that
    // call would close an outer target too early.
    impl_->target_stack.push_back(impl_->current_target());
    return;
  }
  impl_->target_stack.push_back(t);
  impl_->set_target(t);
  if (clear) {
    SDL_SetRenderDrawColor(impl_->renderer, to_u8(cc.r), to_u8(cc.g), to_u8(cc.b), to_u8(cc.a));
    SDL_RenderClear(impl_->renderer);
    impl_->note(DrawRecord::Kind::Clear, nullptr, SDL_BLENDMODE_NONE, {});
  }
}

void Device::end_target() {
  if (impl_->target_stack.empty()) {
    log_warning("gfx: end_target without begin_target");
    return;
  }
  impl_->target_stack.pop_back();
  // Goes back to whatever lies beneath: the enclosing target, the open light map or the screen.
  impl_->set_target(impl_->current_target());
}

void Device::present() {
  Impl& d = *impl_;
  if (!d.in_frame) return;
  if (d.light_pending) d.flush_light();
  d.light_batch.clear();
  // The screen has to be bound before touch_screen(), or a late clear would land in the target
  // left open.
  if (!d.target_stack.empty() || d.in_light_map) d.set_target(nullptr);
  d.touch_screen();
  if (!d.target_stack.empty()) log_warning("gfx: present inside begin_target; targets closed");
  if (d.in_light_map) log_warning("gfx: present with the light map still open; lights not applied");
  d.target_stack.clear();
  d.in_light_map = false;
  d.in_frame = false;
  d.set_target(nullptr);
  // The bars are measured in output pixels, so the letterbox viewport and scale must be off before
  // they are filled.
  SDL_RenderSetViewport(d.renderer, nullptr);
  SDL_RenderSetScale(d.renderer, 1, 1);
  if (d.window) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(d.renderer, &ow, &oh);
    const SDL_Rect& v = d.viewport;
    // Top and bottom run the full width, left and right only the height of the picture. With an
    // output of 1000x600 and a viewport of 1000x562 at y 19, the bottom bar is 600 - 19 - 562 = 19
    // high and the side bars are empty and skipped.
    SDL_Rect bars[4] = {
        {0, 0, ow, v.y}, {0, v.y + v.h, ow, oh - v.y - v.h}, {0, v.y, v.x, v.h}, {v.x + v.w, v.y, ow - v.x - v.w, v.h}};
    SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    for (const SDL_Rect& b : bars)
      if (b.w > 0 && b.h > 0) SDL_RenderFillRect(d.renderer, &b);
    if (d.capture_next) {
      // The back buffer is undefined after presenting, so a wanted frame is read now.
      d.capture_next = false;
      d.captured.resize(static_cast<std::size_t>(v.w) * v.h * 4);
      if (SDL_RenderReadPixels(d.renderer, &d.viewport, SDL_PIXELFORMAT_RGBA32, d.captured.data(), v.w * 4) == 0) {
        d.captured_w = v.w;
        d.captured_h = v.h;
      } else {
        // A width of zero is how read_pixels() tells that there is no captured frame, so a failed
        // read also discards the earlier one.
        d.captured_w = d.captured_h = 0;
      }
    }
  }
  SDL_RenderPresent(d.renderer);
  d.last_counts = d.counts;
  // Swapping instead of copying lets both buffers keep their memory. The list returned by
  // recorded() therefore holds still while the next frame is drawn and changes at its present().
  d.last_rec.swap(d.rec);
  d.rec.clear();
}

const FrameCounts& Device::frame_counts() const { return impl_->last_counts; }
void Device::set_recording(bool on) {
  impl_->recording = on;
  // Switching off also drops the last frame's records, so recorded() is empty from then on;
  // frame_counts() keeps working.
  if (!on) {
    impl_->rec.clear();
    impl_->last_rec.clear();
  }
}
const std::vector<DrawRecord>& Device::recorded() const { return impl_->last_rec; }

TextEngine& Device::text() { return *impl_->text; }
TextMetrics Device::measure_text(const TextDraw& t) { return impl_->text->measure(t); }
void Device::draw_text(const TextDraw& t) {
  if (!impl_->drawing()) return;
  Rect box = impl_->text->draw(t);
  // Text that covered no area is left out of the counts.
  if (box.w > 0 && box.h > 0) impl_->note(DrawRecord::Kind::Text, nullptr, SDL_BLENDMODE_BLEND, box);
}

}  // namespace tw::gfx
