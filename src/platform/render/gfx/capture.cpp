// Reading the drawn frame back: a window's frame captured at present, or the off-screen
// surface, and a screenshot written from it.
#include <SDL_image.h>

#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/render/gfx/device.hpp"
#include "platform/render/gfx/device_impl.hpp"

namespace tw::gfx {

void Device::capture_next_frame() { impl_->capture_next = true; }

bool Device::read_pixels(std::vector<std::uint8_t>& rgba, int& w, int& h) {
  Impl& d = *impl_;
  if (d.window) {
    if (d.captured_w == 0) {
      log_error("gfx: no frame captured; call capture_next_frame() before present()");
      return false;
    }
    rgba = d.captured;
    w = d.captured_w;
    h = d.captured_h;
    return true;
  }
  // Off screen the surface keeps the presented frame until the next begin_frame.
  w = d.def.logical_w;
  h = d.def.logical_h;
  rgba.resize(static_cast<std::size_t>(w) * h * 4);
  SDL_Texture* prev = SDL_GetRenderTarget(d.renderer);
  d.set_target(nullptr);
  int rc = SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
  d.set_target(prev);
  if (rc != 0) {
    log_error(std::string("gfx: reading pixels failed: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool Device::save_png(const std::string& path) {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (!read_pixels(px, w, h)) return false;
  // The frame is opaque; write it so, whatever alpha the last blends left behind.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    log_error(std::string("gfx: screenshot surface: ") + SDL_GetError());
    return false;
  }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    log_error("gfx: cannot write screenshot " + path + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace tw::gfx
