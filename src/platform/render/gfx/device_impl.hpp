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
  std::string driver;

  SDL_Texture* frame = nullptr;  // the picture at logical size
  SDL_Texture* light = nullptr;  // the light map, logical size / divisor
  SDL_Texture* grain = nullptr;
  int light_w = 0, light_h = 0;
  int grain_size = 0;

  std::vector<TextureSlot> slots;
  std::vector<std::uint32_t> free_slots;
  std::vector<SDL_Texture*> target_stack;
  std::unique_ptr<TextEngine> text;

  bool in_frame = false;
  bool in_light_map = false;
  bool warned_outside = false;
  bool warned_light = false;

  Mesh mesh;
  std::vector<SDL_Vertex> sdl_v;
  std::vector<int> sdl_i;

  ~Impl();
  SDL_Texture* get(TextureId id, int* w = nullptr, int* h = nullptr) const;
  bool drawing();  // false (with one warning) outside a frame
  SDL_Texture* current_target() const;
  void set_target(SDL_Texture* t);
  // Sends `mesh` (logical px) to the renderer, scaled by `scale`.
  void submit(const Mesh& m, SDL_Texture* tex, Blend blend, float scale = 1, const SDL_FRect* uv_rect = nullptr);
};

SDL_BlendMode to_sdl(Blend b);
Uint8 to_u8(float c);

}  // namespace tw::gfx
