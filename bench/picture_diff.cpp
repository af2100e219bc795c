// Compares two pictures of the same size: mean and largest difference per colour channel (in
// 1/255), and the share of pixels that differ at all.
//   picture_diff A.png B.png [more pairs...]
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Returns a surface the caller must free, or null if loading or conversion fails. RGBA32 fixes the
// bytes as R, G, B, A on any machine, which compare's x * 4 + c indexing needs.
SDL_Surface* load_rgba(const char* path) {
  SDL_Surface* s = IMG_Load(path);
  if (!s) return nullptr;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}

bool compare(const char* a_path, const char* b_path) {
  SDL_Surface* a = load_rgba(a_path);
  SDL_Surface* b = load_rgba(b_path);
  // The null checks come first, so a failed load never reaches the size reads.
  bool ok = a && b && a->w == b->w && a->h == b->h;
  if (!ok) {
    std::printf("%s / %s: %s\n", a_path, b_path, !a || !b ? IMG_GetError() : "sizes differ");
  } else {
    double sum = 0;
    int largest = 0;
    long differing = 0;
    for (int y = 0; y < a->h; ++y) {
      // Rows are stepped by pitch, in bytes, since a row may be padded beyond w * 4.
      const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
      const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
      for (int x = 0; x < a->w; ++x) {
        bool any = false;
        // Alpha is left out: pixels differing only there count as equal.
        for (int c = 0; c < 3; ++c) {
          const int d = std::abs(pa[x * 4 + c] - pb[x * 4 + c]);
          sum += d;
          largest = std::max(largest, d);
          any = any || d != 0;
        }
        differing += any ? 1 : 0;
      }
    }
    const double pixels = static_cast<double>(a->w) * a->h;
    // For a 2x1 pair with one channel off by 6: mean 6 / (2 * 3) = 1.000, largest 6, 50.00 %.
    std::printf("%s / %s: mean difference %.3f/255, largest %d/255, %.2f %% of pixels differ\n", a_path, b_path,
                sum / (pixels * 3), largest, 100.0 * static_cast<double>(differing) / pixels);
  }
  if (a) SDL_FreeSurface(a);
  if (b) SDL_FreeSurface(b);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // argc includes the program name, so whole pairs make it odd.
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: picture_diff A.png B.png [A2.png B2.png ...]\n");
    return 2;
  }
  bool ok = true;
  // compare stands before && so later pairs still run after a failure.
  for (int i = 1; i + 1 < argc; i += 2) ok = compare(argv[i], argv[i + 1]) && ok;
  // 0 means every pair could be compared, even if pixels differ.
  return ok ? 0 : 1;
}
