// HUD and on-screen controls: buttons, joystick, bars. Drawn light on dark so the renderer can
// tint them; they are drawn unlit on top of the night.
#include <cmath>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

// Draws the controls and registers each under its name with the ArtBook, as a builder that paints
// a blank canvas and passes it through ui() to become a one-frame sprite. Round buttons share
// round_button(), which enlarges its icon with scaled(). Shapes are laid down from back to front,
// so the order of calls decides what covers what. The names and canvas sizes also stand in the
// table of art_shapes.cpp, and a change here needs the same change there.
SpriteArt ui(Image img) {
  SpriteArt a;
  a.frames.push_back(std::move(img));
  a.fps = 1.0f;
  return a;
}

// Whole-number enlargement with hard pixel edges: at f = 2, output columns 0 and 1 both read
// source column 0, and columns 2 and 3 read column 1.
Image scaled(const Image& src, int f) {
  Image out = blank(src.w * f, src.h * f);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) put(out, x, y, get(src, x / f, y / f));
  return out;
}

Image round_button(int size, const Image& icon_img, bool pressed) {
  Image img = blank(size, size);
  float c = float(size) * 0.5f;
  fill_circle(img, c, c, c - 1.0f, pressed ? rgb(46, 52, 66, 210) : rgb(18, 20, 28, 170), 1.5f);
  // The ring gets its own canvas so that clearing its middle cannot erase the disc already in img.
  Image ring = blank(size, size);
  fill_circle(ring, c, c, c - 1.0f, pressed ? rgb(200, 210, 225, 230) : rgb(140, 146, 160, 200), 1.5f);
  fill_circle(ring, c, c, c - 3.5f, rgb(0, 0, 0, 0), 0.0f);
  // Punch the inside of the ring back out.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
      // For a 56-pixel button c is 28, so clearing inside 24.5 leaves a band about 2.5 pixels wide
      // up to the radius of 27.
      if (std::sqrt(dx * dx + dy * dy) < c - 3.5f) put(ring, x, y, {});
    }
  stamp(img, ring, 0, 0);
  Image big = scaled(icon_img, 2);
  // Centres the icon, one pixel lower when pressed so the button seems to sink.
  stamp(img, big, (size - big.w) / 2, (size - big.h) / 2 + (pressed ? 1 : 0));
  return img;
}

}  // namespace

void add_ui_art(ArtBook& book) {
  struct Hud {
    const char* name;
    const char* icon;
  };
  for (const Hud& h : {Hud{"hud_attack", "axe"}, Hud{"hud_eye", "eye"}, Hud{"hud_sprint", "sprint"}}) {
    // The builders may run after this loop has ended, so each captures its own copy of the string;
    // a reference to h would dangle by then.
    const std::string glyph = h.icon;
    book.add(h.name, [glyph] { return ui(round_button(56, icon(glyph), false)); });
    book.add(std::string(h.name) + "_pressed", [glyph] { return ui(round_button(56, icon(glyph), true)); });
  }
  book.add("hud_heart", [] {
    Image heart = blank(20, 20);
    stamp(heart, icon("heart"), 2, 2);
    return ui(heart);
  });

  book.add("joystick_base", [] {
    Image base = blank(128, 128);
    fill_circle(base, 64, 64, 62, rgb(14, 16, 22, 120), 1.5f);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        float dx = float(x) + 0.5f - 64.0f, dy = float(y) + 0.5f - 64.0f;
        float d = std::sqrt(dx * dx + dy * dy);
        // Blended, not put, so the disc beneath still shows through the rim.
        if (d > 59.0f && d < 62.5f) blend(base, x, y, rgb(150, 156, 170, 170));
      }
    // Four small notches mark the directions.
    for (int k = 0; k < 4; ++k) {
      // Quarter turns: k = 0 lands at (116, 64), k = 1 at (64, 116), inside the rim that starts at
      // 59 from the centre.
      float a = float(k) * 1.5707964f;
      float x = 64.0f + std::cos(a) * 52.0f, y = 64.0f + std::sin(a) * 52.0f;
      fill_circle(base, x, y, 2.0f, rgb(150, 156, 170, 150), 1.0f);
    }
    return ui(base);
  });
  book.add("joystick_knob", [] {
    Image knob = blank(64, 64);
    // Each smaller circle shifts up and left, from 32 to 30 to 27, which makes the knob look domed
    // and lit from there.
    fill_circle(knob, 32, 32, 30, rgb(40, 44, 56, 220), 1.5f);
    fill_circle(knob, 30, 30, 24, rgb(90, 96, 112, 220), 2.0f);
    fill_circle(knob, 27, 27, 10, rgb(140, 146, 160, 120), 6.0f);
    return ui(knob);
  });

  book.add("bar_frame", [] {
    Image frame = blank(100, 14);
    fill_round_rect(frame, 0, 0, 100, 14, 4, rgb(12, 12, 16, 200));
    fill_round_rect(frame, 0, 0, 100, 14, 4, rgb(150, 150, 160, 230), 1.5f);
    return ui(frame);
  });
  // Four pixels smaller than bar_frame both ways, so centred on it the fill leaves a 2-pixel
  // border.
  book.add("bar_fill", [] {
    Image fill = blank(96, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 96; ++x) {
        // Brightest at row 3 with 235, falling to 205 at the top and 175 at the bottom, for a
        // rounded look.
        int v = 235 - std::abs(y - 3) * 10;
        put(fill, x, y, rgb(v, v, v - 6));
      }
    return ui(fill);
  });

  book.add("button", [] {
    Image button = blank(160, 48);
    fill_round_rect(button, 0, 0, 160, 48, 8, rgb(20, 22, 30, 220));
    fill_round_rect(button, 0, 0, 160, 48, 8, rgb(150, 150, 164, 230), 2.0f);
    return ui(button);
  });
  book.add("panel", [] {
    Image panel = blank(64, 64);
    fill_round_rect(panel, 0, 0, 64, 64, 10, rgb(14, 15, 20, 225));
    fill_round_rect(panel, 0, 0, 64, 64, 10, rgb(110, 112, 124, 220), 2.0f);
    return ui(panel);
  });

  // Revive: warmer border and a heart at the left, the caption goes on the right.
  book.add("revive_button", [] {
    Image revive = blank(192, 64);
    fill_round_rect(revive, 0, 0, 192, 64, 12, rgb(28, 20, 20, 230));
    fill_round_rect(revive, 0, 0, 192, 64, 12, rgb(210, 170, 120, 240), 3.0f);
    stamp(revive, scaled(icon("heart"), 2), 12, 16);
    return ui(revive);
  });

  // Plain white, so a multiplying tint comes out as exactly the tint's colour.
  book.add("white", [] { return ui(blank(4, 4, rgb(255, 255, 255))); });

  // Where a bite came from: a pale, warm wedge of dots at the screen's edge (never red).
  book.add("hud_bite_mark", [] {
    Image mark = blank(32, 32);
    // The faint, soft halo goes first so the brighter core stays on top.
    fill_circle(mark, 16, 16, 14, rgb(255, 226, 190, 90), 3.0f);
    fill_circle(mark, 16, 16, 8, rgb(255, 236, 210, 230), 1.5f);
    return ui(mark);
  });
}

}  // namespace tw::content
