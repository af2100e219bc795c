#pragma once
// Peers for the drawn frames: a frame the renderer recorded (Renderer::set_recording), drawn again
// by a plain SDL program of its own, and the Godot 3 peer's command line for the same picture.
#include <SDL.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/gfx/types.hpp"

namespace bench {

// Draws the recorded frame with bare SDL calls into a 1280 x 720 window, as a program written for
// that one picture would: each sprite a copy from a texture of the same size and filtering (atlas
// pages included), each label one copy of a texture its size, the lights soft sprites into a light map
// at 1/divisor cleared first, one multiply of it, fills as fills, the same render targets. What
// only our renderer does (the post pass inside the light map, the triangles of radial fills and
// water) is a copy of its box or left out. `same_blend` keeps each draw's blend mode; otherwise
// every sprite is alpha-blended, as SDL_CreateTextureFromSurface leaves a picture with alpha.
class BareFrame {
 public:
  BareFrame(std::vector<tw::gfx::DrawRecord> frame, int divisor, bool same_blend);
  ~BareFrame();
  BareFrame(const BareFrame&) = delete;
  BareFrame& operator=(const BareFrame&) = delete;
  bool ok() const { return ren_ != nullptr; }
  // Draws and presents the frame once; returns its time in ms.
  double draw();
  // Puts the window over the others: Xvfb skips the hidden parts of a window when a frame is
  // presented, so the side being measured must be the one on top.
  void raise() { raise_window(win_); }
  static void raise_window(SDL_Window* w);
  static SDL_Window* window_titled(const char* title);
  int full_screen_layers() const;  // copies and fills over the whole screen, clears left out

 private:
  SDL_Texture* texture(int w, int h, bool smooth = false);
  SDL_Texture* target(int w, int h);
  std::vector<tw::gfx::DrawRecord> frame_;
  int divisor_;
  bool same_blend_;
  SDL_Window* win_ = nullptr;
  SDL_Renderer* ren_ = nullptr;
  SDL_Texture* glow_ = nullptr;
  SDL_Texture* light_map_ = nullptr;
  std::map<std::pair<int, int>, SDL_Texture*> targets_;
  std::map<std::pair<std::pair<int, int>, bool>, SDL_Texture*> textures_;  // by size and filtering
};

// Writes the recorded frame as the Godot peer's layout (one line per sprite, light or unlit
// sprite); false if the file cannot be written.
bool write_godot_layout(const std::vector<tw::gfx::DrawRecord>& frame, const std::string& path);

// Runs the Godot 3 peer (bench/peers/godot3) for `frames` frames with `args`; returns its median
// frame in ms, or -1 when godot3 is missing or failed. TW_GODOT names another binary.
double run_godot(const std::vector<std::string>& args, int frames);

}  // namespace bench
