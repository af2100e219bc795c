/*
 * Replays a recorded list of draw records through plain SDL calls, and turns the same list into a
 * text layout for a Godot process that it can also launch. The constructor makes the window, the
 * OpenGL renderer, the glow and light map, then fills two texture caches from the records, so that
 * draw() times drawing and not loading. draw() walks the records in order, picks a target and a
 * copy, fill or clear for each, and presents. Texture contents are filler; size, filtering and
 * blending are what follow the records.
 */
#include "bare_frame.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

using tw::gfx::DrawRecord;

namespace {

SDL_BlendMode to_sdl(tw::gfx::Blend b) {
  switch (b) {
    case tw::gfx::Blend::Additive: return SDL_BLENDMODE_ADD;
    case tw::gfx::Blend::Multiply: return SDL_BLENDMODE_MOD;
    case tw::gfx::Blend::None: return SDL_BLENDMODE_NONE;
    case tw::gfx::Blend::Alpha: break;
  }
  return SDL_BLENDMODE_BLEND;
}

// Position and size scale together: with k = 1/4, a box at x 640 and 320 wide lands at x 160, 80
// wide.
SDL_FRect frect(const tw::Rect& r, float k) { return {r.x * k, r.y * k, r.w * k, r.h * k}; }

}  // namespace

// The divisor is raised to at least 1 because the light map's size and scale divide by it. Without
// a window or an OpenGL driver the constructor returns early with ren_ null, so ok() must be
// checked before draw().
BareFrame::BareFrame(std::vector<DrawRecord> frame, int divisor, bool same_blend)
    : frame_(std::move(frame)), divisor_(std::max(1, divisor)), same_blend_(same_blend) {
  // SDL turns batching off by default when a driver is named, as it is below, and reads this hint
  // while creating the renderer, so it has to be set first.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  win_ = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
  int index = -1;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) index = i;
  }
  // An index of -1 would let SDL pick another driver; no renderer at all is preferred to a figure
  // from a different one.
  ren_ = win_ && index >= 0 ? SDL_CreateRenderer(win_, index, 0) : nullptr;
  if (!ren_) return;
  constexpr int kGlow = 64;
  std::vector<std::uint8_t> px(kGlow * kGlow * 4, 255);
  for (int y = 0; y < kGlow; ++y)
    for (int x = 0; x < kGlow; ++x) {
      // Pixel centres mapped to -1..1: column 0 gives about -0.98, column 63 about 0.98.
      const float dx = (static_cast<float>(x) + 0.5f) / kGlow * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / kGlow * 2 - 1;
      // Brightness is the square of 1 minus the distance: 63 of 255 halfway out, 0 from the rim to
      // the corners. Alpha stays 255, so additive blending adds the colour unscaled.
      const float v = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      for (int c = 0; c < 3; ++c) px[(y * kGlow + x) * 4 + c] = static_cast<std::uint8_t>(v * v * 255);
    }
  glow_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kGlow, kGlow);
  SDL_UpdateTexture(glow_, nullptr, px.data(), kGlow * 4);
  SDL_SetTextureBlendMode(glow_, SDL_BLENDMODE_ADD);
  SDL_SetTextureScaleMode(glow_, SDL_ScaleModeLinear);
  light_map_ =
      SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1280 / divisor_, 720 / divisor_);
  SDL_SetTextureBlendMode(light_map_, SDL_BLENDMODE_MOD);
  SDL_SetTextureScaleMode(light_map_, SDL_ScaleModeLinear);
  // Every texture made before the first frame, as the program would have them loaded.
  for (const DrawRecord& r : frame_) {
    // These calls are made to fill the caches. Sizes are rounded up and filtering chosen as in
    // draw(), or its lookup would miss and create a texture inside the timed part.
    if (r.into == DrawRecord::Into::Target) target(r.target_w, r.target_h);
    if (r.kind == DrawRecord::Kind::Text)
      texture(static_cast<int>(std::ceil(r.box.w)), static_cast<int>(std::ceil(r.box.h)));
    else if (r.tex_w > 0 && !r.light_map) texture(r.tex_w, r.tex_h, r.smooth);
  }
}

// Textures go before the renderer, which frees its remaining textures itself, and the renderer
// before its window.
BareFrame::~BareFrame() {
  for (auto& [size, t] : textures_) SDL_DestroyTexture(t);
  for (auto& [size, t] : targets_) SDL_DestroyTexture(t);
  if (light_map_) SDL_DestroyTexture(light_map_);
  if (glow_) SDL_DestroyTexture(glow_);
  if (ren_) SDL_DestroyRenderer(ren_);
  if (win_) SDL_DestroyWindow(win_);
}

// The cache key is the clamped size and the filtering, so records that agree in both share one
// texture. The map keeps ownership of what is returned.
SDL_Texture* BareFrame::texture(int w, int h, bool smooth) {
  w = std::clamp(w, 1, 4096);
  h = std::clamp(h, 1, 4096);
  auto it = textures_.find({{w, h}, smooth});
  if (it != textures_.end()) return it->second;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  std::uint32_t r = 7;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    // Unsigned arithmetic wraps at 32 bits. The top three bytes are used because the low bits of
    // such a generator repeat quickly.
    r = r * 1664525u + 1013904223u;
    px[i] = static_cast<std::uint8_t>(r >> 24);
    px[i + 1] = static_cast<std::uint8_t>(r >> 16);
    px[i + 2] = static_cast<std::uint8_t>(r >> 8);
    px[i + 3] = 255;
  }
  SDL_Texture* t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  textures_[{{w, h}, smooth}] = t;
  return t;
}

// Cached under the size as asked for; the raise to 1 applies to the created texture alone.
SDL_Texture* BareFrame::target(int w, int h) {
  auto it = targets_.find({w, h});
  if (it != targets_.end()) return it->second;
  SDL_Texture* t =
      SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, std::max(1, w), std::max(1, h));
  targets_[{w, h}] = t;
  return t;
}

// The present is inside the timed span, because batched commands may not reach the driver before
// it.
double BareFrame::draw() {
  const auto t0 = std::chrono::steady_clock::now();
  SDL_Texture* bound = nullptr;
  const float k_map = 1.0f / static_cast<float>(divisor_);
  // A program of its own clears the window first, whatever our frame does.
  bool cleared = false;
  for (const DrawRecord& r : frame_) {
    if (r.repeat) continue;  // what a blur's copies show is one picture, drawn blurred once
    SDL_Texture* want = r.into == DrawRecord::Into::Screen     ? nullptr
                        : r.into == DrawRecord::Into::LightMap ? light_map_
                                                               : target(r.target_w, r.target_h);
    // Switching targets makes SDL flush its queued commands, so consecutive records for one target
    // must not set it again.
    if (want != bound) {
      SDL_SetRenderTarget(ren_, want);
      bound = want;
    }
    // Happens at the first record for the window, unless that record is itself a clear.
    if (want == nullptr && !cleared && r.kind != DrawRecord::Kind::Clear) {
      SDL_SetRenderDrawColor(ren_, 5, 5, 10, 255);
      SDL_RenderClear(ren_);
    }
    if (want == nullptr) cleared = true;
    const float k = r.into == DrawRecord::Into::LightMap ? k_map : 1.0f;
    const SDL_FRect dst = frect(r.box, k);
    // Without same_blend_ just None changes, to alpha blending; additive and multiply are kept
    // either way.
    const SDL_BlendMode mode = same_blend_ || r.blend != tw::gfx::Blend::None ? to_sdl(r.blend) : SDL_BLENDMODE_BLEND;
    switch (r.kind) {
      case DrawRecord::Kind::Clear:
        SDL_SetRenderDrawColor(ren_, 30, 30, 45, 255);
        SDL_RenderClear(ren_);
        break;
      case DrawRecord::Kind::Light: SDL_RenderCopyF(ren_, glow_, nullptr, &dst); break;
      case DrawRecord::Kind::Copy:
      case DrawRecord::Kind::Geometry:
      case DrawRecord::Kind::Text: {
        if (r.light_map) {
          SDL_RenderCopyF(ren_, light_map_, nullptr, &dst);
          break;
        }
        if (r.kind == DrawRecord::Kind::Geometry && r.into == DrawRecord::Into::LightMap) {
          // The lights' batch is drawn from the Light records. A multiply over the whole map is
          // the picture's vignette and grain: one copy of a grain picture, as a program would.
          if (r.blend == tw::gfx::Blend::Multiply && r.tex_w > 0) {
            SDL_Texture* t = texture(r.tex_w, r.tex_h, r.smooth);
            // The part taken is at most the map's own size: at divisor 4, a 512 x 512 picture
            // gives 320 x 180.
            const SDL_Rect src{0, 0, std::min(r.tex_w, 1280 / divisor_), std::min(r.tex_h, 720 / divisor_)};
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_MOD);
            SDL_RenderCopyF(ren_, t, &src, &dst);
          }
          break;
        }
        if (r.kind == DrawRecord::Kind::Geometry && r.tex_w == 0) {
          SDL_SetRenderDrawBlendMode(ren_, mode);
          SDL_RenderFillRectF(ren_, &dst);
          break;
        }
        const bool label = r.kind == DrawRecord::Kind::Text;
        const int tw = label ? static_cast<int>(std::ceil(r.box.w)) : r.tex_w;
        const int th = label ? static_cast<int>(std::ceil(r.box.h)) : r.tex_h;
        SDL_Texture* t = texture(tw, th, !label && r.smooth);
        // A sprite's part of a page: no bigger than it is drawn, or the page when it is smaller.
        const SDL_Rect src{0, 0, std::clamp(static_cast<int>(std::ceil(r.box.w)), 1, tw),
                           std::clamp(static_cast<int>(std::ceil(r.box.h)), 1, th)};
        // Set before each copy, since the shared texture still has the mode of its last user.
        SDL_SetTextureBlendMode(t, label ? SDL_BLENDMODE_BLEND : mode);
        SDL_RenderCopyF(ren_, t, label ? nullptr : &src, &dst);
        break;
      }
      case DrawRecord::Kind::Fill:
        SDL_SetRenderDrawBlendMode(ren_, to_sdl(r.blend));
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 40);
        SDL_RenderFillRectF(ren_, &dst);
        break;
    }
  }
  // The next draw() assumes the window is the current target, as its bound starts at null.
  if (bound != nullptr) SDL_SetRenderTarget(ren_, nullptr);
  SDL_RenderPresent(ren_);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BareFrame::raise_window(SDL_Window* w) {
  if (!w) return;
  SDL_RaiseWindow(w);
  SDL_PumpEvents();
}

// SDL numbers windows from 1 upwards; ids without a window are skipped, and the lowest matching id
// wins.
SDL_Window* BareFrame::window_titled(const char* title) {
  for (Uint32 id = 1; id < 256; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::strcmp(SDL_GetWindowTitle(w), title) == 0) return w;
  return nullptr;
}

int BareFrame::full_screen_layers() const {
  int n = 0;
  for (const DrawRecord& r : frame_) {
    if (r.into != DrawRecord::Into::Screen || r.kind == DrawRecord::Kind::Clear || r.repeat) continue;
    if (r.box.x <= 0 && r.box.y <= 0 && r.box.x + r.box.w >= 1280 && r.box.y + r.box.h >= 720) ++n;
  }
  return n;
}

bool write_godot_layout(const std::vector<DrawRecord>& frame, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  // Lit before the light map's multiply, unlit (a CanvasLayer) after it.
  bool lit = true;
  for (const DrawRecord& r : frame) {
    if (r.light_map) {
      lit = false;
      continue;
    }
    // Tested before the screen filter below, which would drop a light drawn into the light map. A
    // box at 100, 100 of 200 x 200 becomes "l 200.0 200.0 100.0": centre and radius.
    if (r.kind == DrawRecord::Kind::Light) {
      std::fprintf(f, "l %.1f %.1f %.1f\n", r.box.x + r.box.w * 0.5f, r.box.y + r.box.h * 0.5f, r.box.w * 0.5f);
      continue;
    }
    if (r.into != DrawRecord::Into::Screen || r.kind == DrawRecord::Kind::Clear || r.repeat) continue;
    std::fprintf(f, "%c %.1f %.1f %.1f %.1f\n", lit ? 's' : 'u', r.box.x, r.box.y, r.box.w, r.box.h);
  }
  // Closing flushes the buffered text, so a late write error shows up here.
  return std::fclose(f) == 0;
}

double run_godot(const std::vector<std::string>& args, int frames) {
  const char* env = std::getenv("TW_GODOT");
  std::string cmd = env ? env : "godot3";
  cmd += " --path '" TW_BENCH_PEERS_DIR "/godot3' --video-driver GLES3 --audio-driver Dummy --";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " --frames=" + std::to_string(frames) + " 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[512];
  double median = -1;
  while (std::fgets(line, sizeof line, p)) {
    const char* m = std::strstr(line, "median_ms=");
    // Skips the ten characters of "median_ms="; if several lines have it, the last one counts.
    if (m) median = std::atof(m + 10);
  }
  // A non-zero exit status, such as the shell's 127 for a command not found, discards even a
  // median already read.
  return pclose(p) == 0 ? median : -1;
}

}  // namespace bench
