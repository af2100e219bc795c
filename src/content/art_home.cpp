// The home, drawn procedurally: a small bedroom seen from above at 32 pixels per unit. Floor
// boards, the back wall with its rainy window, the bed (empty and slept in), the bedside lamp,
// the desk with the phone, the poem pages, the wardrobe, the rug, the jar of souls and the page
// a poem is read on. Colours sit a little above the night's: the room is lit by a dim ambient,
// a lamp and the window.
#include <algorithm>
#include <cmath>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

SpriteArt still(Image img, float pivot_x = 0.5f, float pivot_y = 0.5f) {
  SpriteArt a;
  a.frames.push_back(std::move(img));
  a.pivot_x = pivot_x;
  a.pivot_y = pivot_y;
  a.fps = 1.0f;
  return a;
}

// Wood grain: a board's tone, streaked along x.
Rgba grain(Rgba base, int x, int y, std::uint32_t seed) {
  const float streak = value_noise(float(x) / 9.0f, float(y) * 1.7f, seed) - 0.5f;
  const float fine = hash01(x, y, seed + 1) * 0.08f;
  return scale_rgb(base, 0.9f + streak * 0.35f + fine);
}

// ---- floor: boards running left to right, ends staggered ----
Image floor_boards(int w, int h) {
  Image img = blank(w, h);
  const Rgba tones[] = {rgb(92, 66, 46), rgb(100, 72, 50), rgb(86, 62, 44), rgb(96, 70, 47)};
  constexpr int kBoard = 8;  // px per board (a quarter unit)
  for (int y = 0; y < h; ++y) {
    const int row = y / kBoard;
    const int offset = int(hash_u32(row, 0, 71) % 96);
    for (int x = 0; x < w; ++x) {
      const int piece = (x + offset) / 96;
      Rgba c = grain(tones[hash_u32(row, piece, 72) % 4], x, y, 73);
      if (y % kBoard == 0) c = rgb(48, 34, 26);               // the gap between boards
      if ((x + offset) % 96 == 0) c = scale_rgb(c, 0.55f);    // a board's end
      if (hash01(x, y, 74) < 0.004f) c = scale_rgb(c, 0.7f);  // a nail or a knot
      put(img, x, y, c);
    }
  }
  return img;
}

// ---- the back wall: faded wallpaper over a skirting board, seen face on ----
Image back_wall(int w, int h) {
  Image img = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = (x / 12) % 2 ? rgb(74, 80, 92) : rgb(68, 74, 86);  // faint stripes
      if ((x % 12 == 6) && (y % 10 == 4)) c = rgb(92, 96, 104);   // small printed flowers
      const float stain = fbm(float(x) / 30.0f, float(y) / 12.0f, 81, 3);
      c = scale_rgb(c, 0.85f + stain * 0.25f);
      if (y >= h - 7) c = rgb(58, 42, 32);  // skirting board
      if (y == h - 7) c = rgb(84, 62, 46);
      if (y < 3) c = rgb(40, 42, 50);  // the wall's top edge, seen from above
      put(img, x, y, c);
    }
  return img;
}

// ---- the window: four frames of rain running down the glass ----
Image window_frame(int frame) {
  constexpr int W = 96, H = 44;
  Image img = blank(W, H);
  fill_rect(img, 0, 0, W, H, rgb(70, 52, 38));  // the frame
  fill_rect(img, 4, 4, W - 8, H - 10, rgb(18, 24, 40));
  // The night outside: a darker sky at the top, a far treeline.
  for (int y = 4; y < H - 6; ++y)
    for (int x = 4; x < W - 4; ++x) {
      const float t = float(y - 4) / float(H - 10);
      Rgba sky = mix(rgb(14, 18, 32), rgb(30, 38, 58), t);
      const float ridge = 24.0f + 5.0f * value_noise(float(x) / 7.0f, 0.5f, 82);
      if (float(y) > ridge) sky = rgb(10, 14, 18);
      put(img, x, y, sky);
    }
  // Drops: each streak slides 3 px a frame, so four frames loop over 12 px of a 24 px cycle.
  Rng rng(83);
  for (int k = 0; k < 26; ++k) {
    const int x = rng.range_i(5, W - 5);
    const int len = rng.range_i(3, 7);
    const int phase = rng.range_i(0, 36);
    const int y0 = 4 + (phase + frame * 9) % 36;
    for (int i = 0; i < len; ++i) {
      const int y = y0 + i;
      if (y >= 4 && y < H - 6) blend(img, x, y, rgb(150, 170, 200, 150), 0.4f + 0.15f * float(i));
    }
  }
  // Cross bars and the sill.
  fill_rect(img, W / 2 - 1, 4, 3, H - 10, rgb(70, 52, 38));
  fill_rect(img, 4, (H - 6) / 2, W - 8, 2, rgb(70, 52, 38));
  fill_rect(img, 0, H - 6, W, 6, rgb(96, 76, 58));
  fill_rect(img, 0, H - 6, W, 1, rgb(120, 98, 76));
  return img;
}

// ---- the bed, head against the back wall ----
Image bed(bool sleeping) {
  constexpr int W = 64, H = 96;
  Image img = blank(W, H);
  fill_round_rect(img, 0, 0, W, H, 3, rgb(66, 44, 32));             // frame
  fill_rect(img, 2, 0, W - 4, 8, rgb(84, 58, 40));                  // headboard
  fill_rect(img, 4, 8, W - 8, H - 12, rgb(170, 168, 160));          // sheet
  fill_round_rect(img, 10, 11, W - 10, 25, 5, rgb(200, 198, 190));  // pillow
  fill_round_rect(img, 10, 11, W - 10, 25, 5, rgb(150, 148, 140), 1.0f);
  // The blanket, folded back near the pillow.
  fill_rect(img, 4, 34, W - 8, H - 38, rgb(62, 74, 104));
  fill_rect(img, 4, 34, W - 8, 4, rgb(86, 98, 128));
  for (int y = 40; y < H - 4; y += 8) fill_rect(img, 4, y, W - 8, 1, rgb(54, 64, 92));
  if (sleeping) {
    // Someone under the blanket, the head on the pillow, turned to the wall.
    fill_ellipse(img, 32, 20, 9, 8, rgb(58, 42, 34));
    fill_ellipse(img, 34, 22, 6, 5, rgb(196, 160, 132));
    fill_ellipse(img, 32, 56, 16, 22, rgb(74, 88, 120), 1.5f);
    fill_ellipse(img, 30, 52, 9, 12, rgb(86, 100, 134), 1.5f);
  }
  fill_rect(img, 0, H - 4, W, 4, rgb(54, 36, 26));  // foot board
  return img;
}

// ---- the bedside table and its lamp (seen from above: a round shade) ----
Image lamp_table() {
  Image img = blank(36, 34);
  fill_round_rect(img, 1, 6, 35, 33, 3, rgb(78, 54, 38));
  fill_round_rect(img, 1, 6, 35, 33, 3, rgb(56, 38, 28), 1.0f);
  fill_rect(img, 4, 28, 28, 2, rgb(60, 42, 30));  // the drawer's edge
  fill_circle(img, 18, 16, 10, rgb(214, 186, 128), 1.0f);
  fill_circle(img, 18, 16, 7, rgb(238, 214, 160), 1.0f);
  fill_circle(img, 18, 16, 2.5f, rgb(255, 244, 210));
  return img;
}

// ---- the desk ----
Image desk() {
  constexpr int W = 112, H = 40;
  Image img = blank(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) put(img, x, y, grain(rgb(104, 74, 50), x, y, 91));
  fill_rect(img, 0, H - 5, W, 5, rgb(62, 44, 32));
  fill_rect(img, 0, 0, W, 1, rgb(128, 94, 66));
  // A mug and a scatter of pencils on the right.
  fill_circle(img, 96, 14, 5, rgb(160, 160, 168));
  fill_circle(img, 96, 14, 3, rgb(40, 28, 22));
  draw_line(img, 74, 26, 86, 22, 1.0f, rgb(190, 160, 60), 0.0f);
  draw_line(img, 76, 30, 88, 29, 1.0f, rgb(150, 60, 50), 0.0f);
  return img;
}

// ---- the phone: an old dial telephone; two frames of ringing, one at rest ----
Image phone(int shake) {
  Image img = blank(28, 24);
  const int dx = shake;
  fill_round_rect(img, float(3 + dx), 7, float(25 + dx), 23, 4, rgb(28, 26, 30));
  fill_circle(img, float(14 + dx), 15, 6, rgb(56, 54, 60));
  for (int k = 0; k < 8; ++k) {
    const float a = float(k) * 0.785f;
    put(img, int(14.0f + float(dx) + 4.0f * std::cos(a)), int(15.0f + 4.0f * std::sin(a)), rgb(150, 150, 156));
  }
  // The handset across the top.
  fill_round_rect(img, float(1 + dx), 2, float(27 + dx), 8, 3, rgb(20, 18, 22));
  fill_rect(img, 3 + dx, 3, 22, 1, rgb(70, 70, 78));
  return img;
}

// ---- a poem page lying about ----
Image page(bool folded) {
  Image img = blank(20, 24);
  fill_rect(img, 2, 2, 16, 20, rgb(214, 206, 184));
  if (folded) fill_rect(img, 12, 2, 6, 6, rgb(176, 168, 148));
  for (int y = 6; y < 20; y += 3) fill_rect(img, 4, y, 11 - (y % 2) * 3, 1, rgb(90, 86, 96));
  outline(img, rgb(40, 36, 34));
  return img;
}

// ---- the wardrobe against the back wall ----
Image wardrobe() {
  constexpr int W = 56, H = 40;
  Image img = blank(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) put(img, x, y, grain(rgb(104, 76, 54), x, y, 95));
  fill_rect(img, 0, 0, W, 2, rgb(96, 70, 50));
  fill_rect(img, 0, H - 6, W, 6, rgb(50, 34, 26));  // the front, doors a little ajar
  fill_rect(img, W / 2, H - 6, 1, 6, rgb(16, 12, 10));
  return img;
}

// ---- a worn round rug ----
Image rug() {
  constexpr int W = 128, H = 84;
  Image img = blank(W, H);
  fill_ellipse(img, 64, 42, 62, 40, rgb(96, 44, 46), 1.0f);
  fill_ellipse(img, 64, 42, 54, 33, rgb(118, 60, 56), 1.0f);
  fill_ellipse(img, 64, 42, 40, 24, rgb(96, 44, 46), 1.0f);
  fill_ellipse(img, 64, 42, 26, 15, rgb(132, 100, 70), 1.0f);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Rgba c = get(img, x, y);
      if (c.a == 0) continue;
      put(img, x, y, scale_rgb(c, 0.8f + 0.3f * fbm(float(x) / 10.0f, float(y) / 10.0f, 96, 2)));
    }
  return img;
}

// ---- the jar of souls on its stool: pale wisps circling inside, three frames ----
Image jar(int frame) {
  constexpr int W = 32, H = 44;
  Image img = blank(W, H);
  fill_ellipse(img, 16, 36, 14, 7, rgb(60, 42, 30));  // the stool
  fill_round_rect(img, 5, 6, 27, 38, 6, rgb(70, 96, 104, 170));
  fill_round_rect(img, 5, 6, 27, 38, 6, rgb(150, 180, 186, 220), 1.0f);
  fill_rect(img, 8, 2, 16, 5, rgb(90, 70, 52));  // the cork
  for (int k = 0; k < 3; ++k) {
    const float a = float(frame) * 2.094f / 3.0f + float(k) * 2.094f;
    const float cx = 16.0f + 6.0f * std::cos(a), cy = 22.0f + 7.0f * std::sin(a * 0.7f);
    fill_circle(img, cx, cy, 2.6f, rgb(190, 236, 230, 200), 1.2f);
    fill_circle(img, cx - 1.5f * std::cos(a), cy + 2.0f, 1.4f, rgb(150, 210, 206, 140), 1.0f);
  }
  fill_rect(img, 9, 10, 2, 18, rgb(210, 230, 232, 90));  // a glint on the glass
  return img;
}

// ---- the door in the front wall, seen from above ----
Image door() {
  Image img = blank(48, 12);
  fill_rect(img, 0, 0, 48, 12, rgb(62, 44, 32));
  fill_rect(img, 2, 2, 44, 8, rgb(84, 60, 42));
  fill_circle(img, 40, 6, 1.5f, rgb(170, 150, 90));
  return img;
}

// ---- the page a poem is read on (shown on screen, not in the world) ----
Image poem_paper() {
  constexpr int W = 180, H = 220;
  Image img = blank(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float n = fbm(float(x) / 24.0f, float(y) / 24.0f, 97, 3);
      Rgba c = scale_rgb(rgb(222, 212, 186), 0.86f + n * 0.2f);
      const float edge = std::min({float(x), float(y), float(W - 1 - x), float(H - 1 - y)});
      if (edge < 6) c = scale_rgb(c, 0.8f + edge * 0.03f);  // darkened edges
      put(img, x, y, c);
    }
  // A water stain in one corner, as if it had been left by the window.
  fill_ellipse(img, 150, 190, 22, 16, rgb(150, 132, 100, 70), 6.0f);
  return img;
}

// ---- the box behind a phone call's lines: drawn at half the size it is shown ----
Image dialogue_box() {
  constexpr int W = 530, H = 115;
  Image img = blank(W, H);
  fill_round_rect(img, 0, 0, W, H, 6, rgb(10, 11, 16, 228));
  fill_round_rect(img, 0, 0, W, H, 6, rgb(120, 122, 136, 235), 2.0f);
  fill_round_rect(img, 5, 5, W - 5, H - 5, 3, rgb(44, 46, 58, 200), 1.0f);
  // A small receiver in the corner says who is speaking: the voice on the phone.
  fill_round_rect(img, 14, 12, 40, 20, 3, rgb(120, 122, 136, 220));
  fill_rect(img, 17, 20, 4, 5, rgb(120, 122, 136, 220));
  fill_rect(img, 33, 20, 4, 5, rgb(120, 122, 136, 220));
  return img;
}

}  // namespace

void add_home_art(ArtBook& book) {
  book.add("home_floor", [] { return still(floor_boards(512, 256)); });
  book.add("home_wall_back", [] { return still(back_wall(544, 52), 0.5f, 0.0f); });
  book.add("home_window", [] {
    SpriteArt rain;
    for (int f = 0; f < 4; ++f) rain.frames.push_back(window_frame(f));
    rain.fps = 6.0f;
    return rain;
  });
  book.add("home_bed", [] { return still(bed(false)); });
  book.add("home_bed_sleep", [] { return still(bed(true)); });
  book.add("home_lamp_table", [] { return still(lamp_table()); });
  book.add("home_desk", [] { return still(desk()); });
  book.add("home_phone_ring", [] {
    SpriteArt ring;
    for (int shake : {-1, 1}) ring.frames.push_back(phone(shake));
    ring.fps = 12.0f;
    return ring;
  });
  book.add("home_phone", [] { return still(phone(0)); });
  book.add("home_page", [] { return still(page(false)); });
  book.add("home_page_folded", [] { return still(page(true)); });
  book.add("home_wardrobe", [] { return still(wardrobe()); });
  book.add("home_rug", [] { return still(rug()); });
  book.add("home_jar", [] {
    SpriteArt souls;
    for (int f = 0; f < 3; ++f) souls.frames.push_back(jar(f));
    souls.fps = 3.0f;
    return souls;
  });
  book.add("home_door", [] { return still(door()); });
  book.add("home_poem_paper", [] { return still(poem_paper()); });
  book.add("home_dialogue_box", [] { return still(dialogue_box()); });
}

}  // namespace tw::content
