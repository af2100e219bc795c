// The options panel's controls, the loading ring, the rain puddle and the menu's backdrop.
#include <algorithm>
#include <cmath>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

// Draws interface and scenery pictures pixel by pixel, with no image files involved. The functions
// build an Image at the pixel size they are given, and the registration function at the end pairs
// names with lambdas that draw one and wrap it as a single-frame sprite. The gear and the cross
// are painted over the same disc, while the puddle and its rim share a noise pattern. Noise and
// tree placement use fixed seeds, so the shapes depend only on the sizes passed in.
constexpr float kPi = 3.14159265f;

SpriteArt one(Image img, float ppu = 32.0f) {
  SpriteArt a;
  a.frames.push_back(std::move(img));
  a.fps = 1.0f;
  a.pixels_per_unit = ppu;
  return a;
}

// A dark disc with a light ring, as the HUD's round buttons.
Image disc(int size) {
  Image img = blank(size, size);
  const float c = float(size) * 0.5f;
  // The light disc goes down first; the dark one, 2.5 px smaller in radius, then covers its middle
  // and leaves the ring. Swapping them would hide the dark centre.
  fill_circle(img, c, c, c - 1.0f, rgb(140, 146, 160, 200), 1.5f);
  fill_circle(img, c, c, c - 3.5f, rgb(18, 20, 28, 220), 1.0f);
  return img;
}

Image gear(int size) {
  Image img = disc(size);
  const float c = float(size) * 0.5f, r = float(size) * 0.22f;
  const Rgba light = rgb(200, 204, 214, 240);
  // Eight teeth, 45 degrees apart. At size 56, r is 12.3, so a tooth runs from about 9.9 to 17.9
  // px from the centre, and the hub painted next (radius 12.9) hides the inner ends.
  for (int k = 0; k < 8; ++k) {
    const float a = float(k) * kPi / 4;
    draw_line(img, c + std::cos(a) * r * 0.8f, c + std::sin(a) * r * 0.8f, c + std::cos(a) * r * 1.45f,
              c + std::sin(a) * r * 1.45f, float(size) * 0.09f, light, 0.6f);
  }
  fill_circle(img, c, c, r * 1.05f, light, 0.8f);
  fill_circle(img, c, c, r * 0.45f, rgb(18, 20, 28, 255), 0.8f);
  return img;
}

Image cross(int size) {
  Image img = disc(size);
  const float c = float(size) * 0.5f, d = float(size) * 0.2f;
  const Rgba light = rgb(200, 204, 214, 240);
  draw_line(img, c - d, c - d, c + d, c + d, float(size) * 0.08f, light, 0.6f);
  draw_line(img, c - d, c + d, c + d, c - d, float(size) * 0.08f, light, 0.6f);
  return img;
}

Image panel(int w, int h) {
  Image img = blank(w, h);
  fill_round_rect(img, 0, 0, float(w), float(h), 12, rgb(12, 14, 20, 225));
  // Inset by 1 px with the corner radius also 1 less, so the border's corners stay concentric with
  // the panel's.
  fill_round_rect(img, 1, 1, float(w) - 1, float(h) - 1, 11, rgb(120, 126, 142, 200), 2.0f);
  return img;
}

Image box(int size) {
  Image img = blank(size, size);
  fill_round_rect(img, 0, 0, float(size), float(size), 5, rgb(30, 33, 42, 230));
  fill_round_rect(img, 0.5f, 0.5f, float(size) - 0.5f, float(size) - 0.5f, 5, rgb(170, 176, 190, 230), 2.0f);
  return img;
}

Image check(int size) {
  Image img = blank(size, size);
  const float s = float(size);
  const Rgba c = rgb(150, 210, 170, 255);
  // Both strokes share the point (0.42, 0.72), which closes the tick's corner. At size 30 it goes
  // (6.6, 15.6), (12.6, 21.6), (24, 8.4).
  draw_line(img, s * 0.22f, s * 0.52f, s * 0.42f, s * 0.72f, s * 0.13f, c, 0.6f);
  draw_line(img, s * 0.42f, s * 0.72f, s * 0.8f, s * 0.28f, s * 0.13f, c, 0.6f);
  return img;
}

Image ring(int size) {
  Image img = blank(size, size);
  const float c = float(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c);
      // Full on the circle at 0.78 of the half size, fading to nothing 0.14 either side. At size
      // 64 that is radius 25, give or take 4.5 px, so the band stays inside the image. The square
      // root below thickens the fade: 0.25 becomes 0.5.
      const float cover = std::clamp(1.0f - std::fabs(d - c * 0.78f) / (c * 0.14f), 0.0f, 1.0f);
      if (cover > 0) blend(img, x, y, rgb(200, 196, 186, 230), std::sqrt(cover));
    }
  return img;
}

// Dark water with a soft edge, a little lighter at the top where the sky catches it: what the
// puddle looks like drawn plainly (graphics effects off).
Image puddle(int w, int h) {
  Image img = blank(w, h);
  const float cx = float(w) * 0.5f, cy = float(h) * 0.5f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Scaled so that r = 1 is the ellipse touching the image's sides, whatever its proportions.
      const float nx = (float(x) + 0.5f - cx) / cx, ny = (float(y) + 0.5f - cy) / cy;
      const float wobble = 0.06f * fbm(float(x) * 0.08f, float(y) * 0.08f, 0x9dd1u, 3);
      const float r = std::sqrt(nx * nx + ny * ny) + wobble;
      if (r >= 1) continue;
      // Opaque up to r = 0.82, then fading to zero at 1; r = 0.91 gives one half.
      const float edge = std::clamp((1 - r) / 0.18f, 0.0f, 1.0f);
      const float sky = std::clamp(1 - float(y) / float(h), 0.0f, 1.0f);
      blend(img, x, y, rgb(int(24 + 26 * sky), int(32 + 30 * sky), int(48 + 40 * sky), 235), edge);
    }
  return img;
}

// The wet rim over the puddle's edge: darker mud, thin, open in the middle.
Image rim(int w, int h) {
  Image img = blank(w, h);
  const float cx = float(w) * 0.5f, cy = float(h) * 0.5f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float nx = (float(x) + 0.5f - cx) / cx, ny = (float(y) + 0.5f - cy) / cy;
      // Same seed, scale and strength as the puddle's wobble, so a change to one belongs in the
      // other.
      const float wobble = 0.06f * fbm(float(x) * 0.08f, float(y) * 0.08f, 0x9dd1u, 3);
      const float r = std::sqrt(nx * nx + ny * ny) + wobble;
      // Peaks at r = 0.97 and reaches zero at 0.87 and 1.07, which leaves the middle untouched.
      const float cover = std::clamp(1 - std::fabs(r - 0.97f) / 0.1f, 0.0f, 1.0f);
      if (cover > 0) blend(img, x, y, rgb(22, 18, 14, 200), cover);
    }
  return img;
}

// A forest at night behind the menu: a cold sky glowing where the title's moon stands, three rows
// of pines paler with distance, and mist between them. It is drawn blurred, so it stays simple.
Image backdrop(int w, int h) {
  Image img = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float t = float(y) / float(h);
      const float moon = std::exp(-std::hypot(float(x) - float(w) * 0.68f, float(y) - float(h) * 0.28f) / 40.0f);
      put(img, x, y,
          rgb(int(8 + 14 * (1 - t) + 60 * moon), int(10 + 18 * (1 - t) + 64 * moon),
              int(20 + 30 * (1 - t) + 70 * moon)));
    }
  // One generator feeds all three rows, so an extra draw anywhere shifts the trees that come after
  // it.
  Rng rng(0x7e57u);
  const Rgba rows[] = {rgb(34, 42, 58), rgb(20, 26, 38), rgb(8, 10, 16)};
  // Painted far to near: each row covers the ground and mist of the one behind. At height 225 the
  // bases fall at 139.5, 171 and 202.5.
  for (int row = 0; row < 3; ++row) {
    const float base = float(h) * (0.62f + 0.14f * float(row));
    const float tall = float(h) * (0.22f + 0.1f * float(row));
    // Starts and ends 10 px beyond the sides so that trees are cut by the picture's edge instead
    // of stopping short of it.
    for (float x = -10; x < float(w) + 10; x += rng.range(9, 22) + 6 * float(row)) {
      const float th = tall * rng.range(0.6f, 1.1f), half = th * 0.2f;
      for (int k = 0; k < 5; ++k) {  // tiers of the pine, each a triangle
        // Tiers start 0.16 of the height apart but are 0.34 tall, so they overlap; the last ends
        // at 0.98, just above the base.
        const float top = base - th + th * float(k) * 0.16f, bottom = top + th * 0.34f;
        const float wk = half * (0.45f + 0.14f * float(k));
        for (int y = int(top); y < int(bottom); ++y) {
          const float f = (float(y) - top) / (bottom - top);
          for (int xx = int(x - wk * f); xx <= int(x + wk * f); ++xx) put(img, xx, y, rows[row]);
        }
      }
      // The trunk runs about 6 px below the base, past the ground's start at base + 4, so no gap
      // shows.
      fill_rect(img, int(x) - 1, int(base - th * 0.2f), 3, int(th * 0.2f) + 6, rows[row]);
    }
    // The ground the row stands on.
    fill_rect(img, 0, int(base) + 4, w, h - int(base) - 4, rows[row]);
    // Mist in front of the row.
    for (int y = int(base - tall * 0.3f); y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The row term moves each row to another stretch of noise, so the mist banks don't repeat.
        const float m = fbm(float(x) * 0.02f + float(row) * 5, float(y) * 0.05f, 0x3157u, 3);
        const float a = std::clamp((m - 0.45f) * 1.4f, 0.0f, 1.0f) * 0.35f;
        if (a > 0) blend(img, x, y, rgb(90, 100, 118), a);
      }
  }
  return img;
}

}  // namespace

void add_options_art(ArtBook& book) {
  book.add("options_gear", [] { return one(gear(56)); });
  book.add("options_close", [] { return one(cross(56)); });
  book.add("options_panel", [] { return one(panel(380, 190)); });
  book.add("toggle_box", [] { return one(box(30)); });
  book.add("toggle_check", [] { return one(check(30)); });
  book.add("loading_ring", [] { return one(ring(64)); });
  book.add("puddle", [] { return one(puddle(128, 64)); });
  // 8 px larger each way than the puddle, leaving room for the rim to straddle its edge when both
  // share a centre.
  book.add("puddle_rim", [] { return one(rim(136, 72)); });
  // At 20 pixels per unit the picture spans 20 by 11.25 units; the default 32 would shrink it to
  // 12.5 wide.
  book.add("menu_backdrop", [] { return one(backdrop(400, 225), 20.0f); });
}

}  // namespace tw::content
