#include "content/png_write.hpp"

#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/core/log.hpp"

namespace tw::content {

bool write_png(const Image& img, const std::string& path) {
  if (img.w <= 0 || img.h <= 0 || img.rgba.size() != std::size_t(img.w) * std::size_t(img.h) * 4) {
    log_warning("write_png: image " + std::to_string(img.w) + "x" + std::to_string(img.h) +
                " has no valid pixels, nothing written to " + path);
    return false;
  }
  // ABGR8888 on a little-endian machine is bytes r, g, b, a in memory; SDL picks the right
  // name for the host with RGBA32.
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surf) {
    log_warning(std::string("write_png: cannot make a surface: ") + SDL_GetError());
    return false;
  }
  SDL_LockSurface(surf);
  for (int y = 0; y < img.h; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surf->pixels) + std::size_t(y) * std::size_t(surf->pitch),
                img.rgba.data() + std::size_t(y) * std::size_t(img.w) * 4, std::size_t(img.w) * 4);
  }
  SDL_UnlockSurface(surf);
  bool ok = IMG_SavePNG(surf, path.c_str()) == 0;
  if (!ok) log_warning("write_png: cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(surf);
  return ok;
}

}  // namespace tw::content
