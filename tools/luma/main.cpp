// tw_luma FILE.png...: the mean and the 95th-percentile luma of each picture, on the 0-255
// scale of its stored (gamma-encoded) values, Rec. 709 weights. For measuring how dark a night
// frame is; the HUD counts too, as a player sees it.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tw_luma FILE.png...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    SDL_Surface* raw = IMG_Load(argv[i]);
    if (!raw) {
      std::fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError());
      status = 1;
      continue;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) {
      status = 1;
      continue;
    }
    std::vector<float> luma;
    luma.reserve(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    double sum = 0;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < s->w; ++x) {
        const Uint8* p = row + 4 * x;
        const float l = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
        luma.push_back(l);
        sum += l;
      }
    }
    SDL_FreeSurface(s);
    if (luma.empty()) continue;
    const std::size_t k = luma.size() * 95 / 100;
    std::nth_element(luma.begin(), luma.begin() + static_cast<std::ptrdiff_t>(k), luma.end());
    std::printf("%s mean %.1f p95 %.1f\n", argv[i], sum / static_cast<double>(luma.size()), luma[k]);
  }
  return status;
}
