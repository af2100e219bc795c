// The main menu's title picture, the knife of the void and the void's floor. The title has two
// looks: the plain one, and the one shown when there is a night to continue (the totem awake).
// Both move gently: only the totem's eyes and a few small lights change from frame to frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kTitleW = 320, kTitleH = 120;
constexpr int kTitleFrames = 8;

// 5 x 7 letters of the title, '#' filled.
std::string_view glyph(char c) {
  switch (c) {
    case 'T': return "#####..#....#....#....#....#....#..";
    case 'O': return ".###.#...##...##...##...##...#.###.";
    case 'E': return "######....#....####.#....#....#####";
    case 'M': return "#...###.###.#.##.#.##...##...##...#";
    case 'W': return "#...##...##...##.#.##.#.###.###...#";
    case 'D': return "####.#...##...##...##...##...#####.";
    default: return "";
  }
}

// The word in worn, carved letters: each cell is a 4 x 4 block, a few edge pixels chipped off.
void draw_word(Image& img, std::string_view word, int x0, int y0, Rgba ink, Rgba shade) {
  constexpr int kCell = 4, kGap = 5;
  int x = x0;
  for (char c : word) {
    std::string_view g = glyph(c);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (g.size() < 35 || g[std::size_t(row * 5 + col)] != '#') continue;
        auto filled = [&](int r, int c2) {
          return r >= 0 && r < 7 && c2 >= 0 && c2 < 5 && g[std::size_t(r * 5 + c2)] == '#';
        };
        for (int py = 0; py < kCell; ++py)
          for (int px = 0; px < kCell; ++px) {
            int X = x + col * kCell + px, Y = y0 + row * kCell + py;
            // Worn edges: pixels on the letter's outline drop out now and then.
            bool edge = (px == 0 && !filled(row, col - 1)) || (px == kCell - 1 && !filled(row, col + 1)) ||
                        (py == 0 && !filled(row - 1, col)) || (py == kCell - 1 && !filled(row + 1, col));
            // Hashed in letter space, so the shadow wears exactly like the letter over it.
            if (edge && hash01(X - x0, Y - y0, 77u) < 0.15f) continue;
            // Lit from above: the bottom of each stroke is a shade darker.
            put(img, X, Y, py == kCell - 1 && !filled(row + 1, col) ? shade : ink);
          }
      }
    x += 5 * kCell + kGap;
  }
}

// A pine silhouette: stacked triangles from its top down to the ground line.
void pine(Image& img, float cx, float top, float ground, float half_w, Rgba c) {
  for (int y = int(top); y < int(ground); ++y) {
    float t = (float(y) - top) / (ground - top);
    // Three tiers: the width grows within a tier and steps back at its start.
    float tier = t * 3.0f;
    float in = tier - std::floor(tier);
    float w = half_w * (0.35f + 0.65f * t) * (0.45f + 0.55f * in);
    fill_rect(img, int(cx - w), y, int(2.0f * w) + 1, 1, c);
  }
  fill_rect(img, int(cx) - 1, int(ground) - 3, 3, 3, c);
}

// The totem in the middle of the wood: three carved faces; `awake` lights the eyes and cracks it.
void totem(Image& img, int cx, int top, int bottom, float glow, bool awake) {
  const int w = 28;
  const Rgba wood = rgb(52, 44, 40), dark = rgb(28, 24, 24), light = rgb(74, 64, 56);
  fill_rect(img, cx - w / 2, top, w, bottom - top, wood);
  fill_rect(img, cx - w / 2, top, 3, bottom - top, light);
  fill_rect(img, cx + w / 2 - 3, top, 3, bottom - top, dark);
  // Wings at the top, like the night's totems.
  fill_rect(img, cx - w / 2 - 10, top + 4, 10, 5, wood);
  fill_rect(img, cx + w / 2, top + 4, 10, 5, wood);
  const int face_h = (bottom - top) / 3;
  for (int f = 0; f < 3; ++f) {
    int fy = top + f * face_h;
    fill_rect(img, cx - w / 2, fy, w, 1, dark);  // the seam between faces
    // Eyes: dark slits, lit amber on the top face when awake (the glow breathes).
    Rgba eye = dark;
    if (awake && f == 0) eye = mix(rgb(120, 70, 30), rgb(236, 170, 80), glow);
    else if (f == 0) eye = mix(dark, rgb(70, 60, 50), glow * 0.5f);
    fill_rect(img, cx - 8, fy + 6, 5, 3, eye);
    fill_rect(img, cx + 3, fy + 6, 5, 3, eye);
    fill_rect(img, cx - 6, fy + 13, 12, 2, dark);  // mouth
  }
  if (awake) {
    // A crack down the faces.
    for (int y = top + 2; y < bottom - 4; ++y) {
      int x = cx + 2 + int(std::lround(2.0f * std::sin(float(y) * 0.45f)));
      put(img, x, y, dark);
    }
    // The eyes' light on the wood around them.
    for (int y = top; y < top + face_h; ++y)
      for (int x = cx - w / 2; x < cx + w / 2; ++x) {
        float d = std::hypot(float(x - cx), float(y - (top + 7))) / 12.0f;
        if (d < 1.0f) blend(img, x, y, rgb(236, 170, 80), (1.0f - d) * 0.18f * glow);
      }
  }
}

Image title_frame(int k, bool awake) {
  Image img = blank(kTitleW, kTitleH);
  const float phase = float(k) / float(kTitleFrames);
  const float glow = 0.6f + 0.4f * std::sin(2.0f * kPi * phase);

  // Moon low behind the trees: a pale disc with a bite taken out.
  fill_circle(img, 262, 58, 11, rgb(196, 200, 188), 1.0f);
  for (int y = 44; y < 72; ++y)
    for (int x = 246; x < 276; ++x)
      if (std::hypot(float(x) + 0.5f - 257.0f, float(y) + 0.5f - 55.0f) < 10.0f) put(img, x, y, {});

  // Mist over the ground: faint, still.
  for (int y = 70; y < kTitleH; ++y)
    for (int x = 0; x < kTitleW; ++x) {
      float n = fbm(float(x) / 36.0f, float(y) / 10.0f, 9u, 3);
      float a = (float(y) - 70.0f) / 50.0f * (0.15f + 0.35f * n);
      if (a > 0.01f) blend(img, x, y, rgb(84, 92, 108), a);
    }

  // The wood: two rows of pines, the far one lighter.
  Rng far(11), near(23);
  for (int i = 0; i < 22; ++i)
    pine(img, far.range(0.0f, float(kTitleW)), far.range(52.0f, 70.0f), 104.0f, far.range(7.0f, 11.0f),
         rgb(22, 26, 34));
  totem(img, kTitleW / 2, 56, 114, glow, awake);
  for (int i = 0; i < 16; ++i) {
    float x = near.range(0.0f, float(kTitleW));
    if (std::abs(x - float(kTitleW) / 2.0f) < 30.0f) x += x < float(kTitleW) / 2.0f ? -30.0f : 30.0f;
    pine(img, x, near.range(60.0f, 84.0f), 120.0f, near.range(9.0f, 14.0f), rgb(10, 12, 16));
  }
  fill_rect(img, 0, 114, kTitleW, 6, rgb(10, 12, 16));

  // Fireflies (awake: embers rising from the totem), a handful of small soft points.
  for (int i = 0; i < 7; ++i) {
    float t = phase + float(i) / 7.0f;
    t -= std::floor(t);
    float x, y;
    Rgba c;
    if (awake) {
      x = float(kTitleW) / 2.0f + 18.0f * std::sin(float(i) * 2.1f + t * 3.0f);
      y = 90.0f - 40.0f * t;
      c = rgb(236, 170, 80);
    } else {
      x = 30.0f + float(i) * 42.0f + 6.0f * std::sin(t * 2.0f * kPi);
      y = 84.0f + 6.0f * std::cos(float(i) + t * 2.0f * kPi);
      c = rgb(200, 220, 170);
    }
    float a = 0.5f * std::sin(kPi * t);
    fill_circle(img, x, y, 1.6f, with_alpha(c, a), 1.0f);
  }

  // The wood fades out at the sides and the bottom, so the picture has no edges on the screen.
  for (int y = 0; y < kTitleH; ++y)
    for (int x = 0; x < kTitleW; ++x) {
      float side = std::min(1.0f, std::min(float(x), float(kTitleW - 1 - x)) / 56.0f);
      float foot = std::min(1.0f, float(kTitleH - 1 - y) / 14.0f);
      float keep = side * side * (3.0f - 2.0f * side) * foot;
      std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(kTitleW) + std::size_t(x)) * 4];
      p[3] = std::uint8_t(std::lround(float(p[3]) * keep));
    }

  // The title, with a drop shadow.
  const char* word = "TOTEMWOOD";
  const int word_w = 9 * 20 + 8 * 5;
  draw_word(img, word, (kTitleW - word_w) / 2 + 2, 12, rgb(0, 0, 0, 200), rgb(0, 0, 0, 200));
  draw_word(img, word, (kTitleW - word_w) / 2, 10, rgb(222, 214, 194), rgb(168, 160, 146));
  return img;
}

Image knife() {
  Image img = blank(12, 32);
  // Blade: a pale wedge with a bright edge.
  for (int y = 1; y < 20; ++y) {
    float t = float(y - 1) / 19.0f;
    int half = int(std::lround(1.0f + 2.5f * t));
    for (int x = 6 - half; x <= 6 + half - 1; ++x) put(img, x, y, x < 6 ? rgb(196, 202, 210) : rgb(140, 146, 156));
  }
  fill_rect(img, 1, 20, 10, 2, rgb(90, 84, 76));  // guard
  fill_rect(img, 4, 22, 4, 9, rgb(70, 44, 32));   // grip
  for (int y = 23; y < 31; y += 2) fill_rect(img, 4, y, 4, 1, rgb(48, 30, 22));
  fill_rect(img, 3, 30, 6, 2, rgb(90, 84, 76));  // pommel
  outline(img, rgb(8, 8, 10));
  return img;
}

// The void's floor: barely there, seen only where a light falls on it. Tiles seamlessly.
Image void_floor(int size) {
  Image img = blank(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = fbm(float(x) / 32.0f, float(y) / 32.0f, 41u, 4, size / 32);
      put(img, x, y, scale_rgb(rgb(56, 60, 76), 0.45f + 0.4f * n));
    }
  return img;
}

Image focus_frame() {
  Image img = blank(176, 60);
  fill_round_rect(img, 0, 0, 176, 60, 12, rgb(222, 214, 194, 235), 3.0f);
  return img;
}

SpriteArt frames_of(std::vector<Image> frames, float fps, bool loop) {
  SpriteArt a;
  a.frames = std::move(frames);
  a.fps = fps;
  a.loop = loop;
  return a;
}

}  // namespace

void add_menu_art(ArtBook& book) {
  for (bool awake : {false, true})
    book.add(awake ? "menu_title_continue" : "menu_title", [awake] {
      std::vector<Image> frames;
      for (int k = 0; k < kTitleFrames; ++k) frames.push_back(title_frame(k, awake));
      return frames_of(std::move(frames), 4.0f, true);
    });
  book.add("menu_focus", [] { return frames_of({focus_frame()}, 1.0f, false); });
  book.add("knife", [] { return frames_of({knife()}, 1.0f, false); });
  book.add("void_floor", [] { return frames_of({void_floor(128)}, 1.0f, false); });
}

}  // namespace tw::content
