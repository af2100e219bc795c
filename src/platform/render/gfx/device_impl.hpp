#pragma once
// Inside of Device, shared by its source files only.
#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/render/gfx/device.hpp"
#include "platform/render/gfx/meshes.hpp"

namespace tw::gfx {

struct TextureSlot {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  std::uint16_t gen = 1;
  bool target = false;
};

struct Device::Impl {
  DeviceDef def;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // off screen: what the renderer draws into
  SDL_Renderer* renderer = nullptr;
  bool video_started = false;
  bool fullscreen = false;
  bool whole_pixels = false;
  int windowed_w = 0, windowed_h = 0;  // the window's size before it went full screen
  std::string driver;

  // The picture is composed straight into the window's back buffer (or the off-screen
  // surface) through a letterbox viewport and scale: a separate logical-size target would
  // cost one more full-screen copy per frame, the largest single cost on llvmpipe.
  Letterbox lb;
  SDL_Rect viewport{0, 0, 0, 0};
  SDL_Texture* light = nullptr;  // the light map, logical size / divisor
  SDL_Texture* grain = nullptr;  // light map size + margin, so a moving pattern needs no wrap
  int light_w = 0, light_h = 0;
  int grain_w = 0, grain_h = 0;
  int grain_level = -1;  // grain amount (0..255) the texture was baked for
  std::vector<std::uint8_t> grain_noise;

  bool capture_next = false;
  std::vector<std::uint8_t> captured;
  int captured_w = 0, captured_h = 0;

  std::vector<TextureSlot> slots;
  std::vector<std::uint32_t> free_slots;
  std::vector<SDL_Texture*> target_stack;
  std::unique_ptr<TextEngine> text;

  bool in_frame = false;
  bool in_light_map = false;
  bool light_ready = false;    // ended, not yet applied
  bool light_pending = false;  // applied, but the multiply waits for the next call (see apply_post)
  bool warned_outside = false;
  bool warned_light = false;

  // This frame's counts and draws (recorded only when asked), and the last presented frame's.
  FrameCounts counts, last_counts;
  bool recording = false;
  std::vector<DrawRecord> rec, last_rec;
  SDL_Texture* bound = nullptr;  // the target SDL draws into now
  void note(DrawRecord::Kind kind, SDL_Texture* tex, SDL_BlendMode mode, Rect box, int vertices = 4,
            bool light_copy = false);

  Mesh mesh;
  std::vector<SDL_Vertex> sdl_v;
  std::vector<int> sdl_i;

  ~Impl();
  SDL_Texture* get(TextureId id, int* w = nullptr, int* h = nullptr) const;
  // False (with one warning) outside a frame. Otherwise performs what waits for the next
  // draw: the frame's clear (when `touches` the current target) and a pending light apply.
  bool drawing(bool touches = true);
  void flush_light();
  void post_multiply(const PostDraw& p, bool into_light_map);
  bool post_fused = false;  // this frame's post multiply is already in the light map
  void touch_screen();      // the deferred clear, before the first draw into the picture
  bool clear_pending = false;
  Color clear_color;
  SDL_Texture* current_target() const;
  void set_target(SDL_Texture* t);
  void bake_grain(int level);
  // Radial falloff pictures, one per inner/outer radius ratio in 1/32 steps, side by side in
  // one texture so that all lights of a frame go to the renderer as one batch. Their borders
  // are black, so linear filtering never bleeds one into the next.
  static constexpr int kGradientSteps = 32;
  static constexpr int kGradientTile = 128;
  static constexpr int kGradientCols = 6;
  SDL_Texture* gradients = nullptr;
  bool make_gradients();
  SDL_FRect gradient_uv(float inner_ratio) const;
  Mesh light_batch;
  // A blurred sprite that covers the whole screen (the menu's backdrop) is blurred once into
  // this target at kBlurZoom texels per texel of its source, then drawn as one copy while the
  // source, its part, the amount and the colour stay the same.
  static constexpr int kBlurZoom = 5;
  struct BlurCache {
    SDL_Texture* target = nullptr;
    int w = 0, h = 0;
    TextureId source;
    Rect src;
    float amount = -1;
    std::uint32_t rgb = 0;
    int margin = 0;
  } blur;
  float last_blur_amount = -1;  // the amount and the texture last asked for
  TextureId last_blur_source;
  bool draw_blur_cached(const SpriteDraw& s, float amount, SDL_Texture* tex);
  void flush_light_batch();
  // Sends `mesh` (logical px) to the renderer, scaled by `scale`.
  void submit(const Mesh& m, SDL_Texture* tex, Blend blend, float scale = 1, const SDL_FRect* uv_rect = nullptr);
  void submit_raw(const Mesh& m, SDL_Texture* tex, SDL_BlendMode mode, float scale = 1,
                  const SDL_FRect* uv_rect = nullptr);
};

SDL_BlendMode to_sdl(Blend b);
Blend from_sdl(SDL_BlendMode m);
Uint8 to_u8(float c);

}  // namespace tw::gfx
