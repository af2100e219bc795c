/*
 * Draws a top view of a forest map into an RGBA picture. The shapes are built from discs stamped
 * in world units, which are turned into pixels and blended one pixel at a time. Nothing is sorted
 * by depth: what is drawn later covers what came before, so the order of the calls in the render
 * function decides what stays visible. Ground comes first, then plants and rocks, then giant
 * paths, and last the spawn points and markers.
 */
#include "preview.hpp"

#include <algorithm>
#include <cmath>

#include "platform/nav/bezier_path.hpp"

namespace mapgen {

namespace {

using tw::Vec2;
using tw::content::Image;

struct Rgb {
  int r, g, b;
};

// Holds the picture and the mapping from world to pixels. World y grows upwards while image rows
// grow downwards, so x is measured from the left bound and y from the top one.
class Canvas {
 public:
  Canvas(const tw::content::MapBounds& b, int ppu) : b_(b), ppu_(ppu) {
    // Bounds 100 units wide at 5 pixels per unit give 500 columns.
    img_.w = static_cast<int>(std::lround((b.max.x - b.min.x) * static_cast<float>(ppu)));
    img_.h = static_cast<int>(std::lround((b.max.y - b.min.y) * static_cast<float>(ppu)));
    img_.rgba.assign(static_cast<std::size_t>(img_.w) * static_cast<std::size_t>(img_.h) * 4, 255);
  }

  void fill(Rgb c) {
    for (int y = 0; y < img_.h; ++y)
      for (int x = 0; x < img_.w; ++x) put(x, y, c, 1.0f);
  }

  // A disc of world radius r; alpha below 1 blends over what is there.
  void disc(Vec2 centre, float r, Rgb c, float alpha = 1.0f) {
    float px = (centre.x - b_.min.x) * static_cast<float>(ppu_), py = (b_.max.y - centre.y) * static_cast<float>(ppu_);
    // The radius is at least 0.7 pixel, about half a pixel's diagonal, so a tiny disc still marks
    // a pixel almost wherever its centre falls.
    float pr = std::max(r * static_cast<float>(ppu_), 0.7f);
    int x0 = static_cast<int>(std::floor(px - pr)), x1 = static_cast<int>(std::ceil(px + pr));
    int y0 = static_cast<int>(std::floor(py - pr)), y1 = static_cast<int>(std::ceil(py + pr));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        // Distances are taken from the middle of the pixel, hence the half.
        float dx = static_cast<float>(x) + 0.5f - px, dy = static_cast<float>(y) + 0.5f - py;
        if (dx * dx + dy * dy <= pr * pr) put(x, y, c, alpha);
      }
  }

  void ring(Vec2 centre, float r, Rgb c, float alpha = 1.0f) {
    // A circle is about 6.28 radii long, so six steps per pixel of radius put the dots roughly a
    // pixel apart: radius 20 at 5 pixels per unit takes 600 steps. Neighbouring dots can overlap,
    // and with alpha below 1 such pixels are blended more than once.
    int steps = std::max(24, static_cast<int>(r * static_cast<float>(ppu_) * 6));
    for (int i = 0; i < steps; ++i) {
      float a = 2.0f * tw::kPi * static_cast<float>(i) / static_cast<float>(steps);
      disc({centre.x + r * std::cos(a), centre.y + r * std::sin(a)}, 0.5f / static_cast<float>(ppu_), c, alpha);
    }
  }

  void square(Vec2 centre, float half, Rgb c) {
    // Samples lie half a pixel apart, and disc raises their radius to its minimum, so the square
    // has no holes.
    for (float y = -half; y <= half; y += 0.5f / static_cast<float>(ppu_))
      for (float x = -half; x <= half; x += 0.5f / static_cast<float>(ppu_))
        disc({centre.x + x, centre.y + y}, 0.4f / static_cast<float>(ppu_), c);
  }

  // A line of world width w, stamped with discs.
  void line(Vec2 a, Vec2 b, float w, Rgb c, float alpha = 1.0f) {
    float len = Vec2::distance(a, b);
    // Two stamps per pixel of length. At least one step avoids dividing by zero when both ends are
    // the same point.
    int steps = std::max(1, static_cast<int>(len * static_cast<float>(ppu_) * 2));
    for (int i = 0; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      disc(a + (b - a) * t, w * 0.5f, c, alpha);
    }
  }

  // Moves the pixels out, so nothing may be drawn on the canvas afterwards.
  Image take() { return std::move(img_); }

 private:
  void put(int x, int y, Rgb c, float a) {
    // Clips here, so shapes may reach over the edge of the picture without checks of their own.
    if (x < 0 || y < 0 || x >= img_.w || y >= img_.h) return;
    std::uint8_t* p =
        &img_.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img_.w) + static_cast<std::size_t>(x)) * 4];
    // Moves each channel the fraction a of the way to the new colour: 22 towards 200 at 0.25 gives
    // 66.5, rounded to 67.
    p[0] = static_cast<std::uint8_t>(std::lround(p[0] + (c.r - p[0]) * a));
    p[1] = static_cast<std::uint8_t>(std::lround(p[1] + (c.g - p[1]) * a));
    p[2] = static_cast<std::uint8_t>(std::lround(p[2] + (c.b - p[2]) * a));
    p[3] = 255;
  }

  tw::content::MapBounds b_;
  int ppu_;
  Image img_;
};

}  // namespace

Image render_preview(const tw::content::ForestMap& m, int ppu) {
  Canvas cv(m.bounds, ppu);
  cv.fill({22, 34, 24});
  for (const auto& c : m.clearings) cv.disc(c.centre, c.radius, {52, 66, 40});
  for (const auto& l : m.lights) cv.disc(l.pos, l.radius, {200, 200, 140}, l.intensity * 0.25f);
  for (const auto& t : m.trails)
    for (std::size_t i = 0; i + 1 < t.points.size(); ++i) cv.line(t.points[i], t.points[i + 1], t.width, {96, 78, 54});
  for (const auto& b : m.bushes) cv.disc(b.pos, 0.45f * b.scale, {40, 92, 44});
  for (const auto& r : m.rocks) cv.disc(r.pos, r.radius, {128, 128, 134});
  // Indexed directly by tree kind, so a new kind needs a colour here too.
  const Rgb canopy[] = {{26, 82, 46}, {52, 104, 40}, {96, 84, 70}, {150, 166, 136}};
  for (const auto& t : m.trees) cv.disc(t.pos, 1.0f * t.scale, canopy[t.kind], 0.8f);
  // Trunks get their own pass after all canopies, so a neighbour's canopy cannot hide them.
  for (const auto& t : m.trees) cv.disc(t.pos, t.radius, {70, 46, 28});

  const Rgb path_colour[] = {{210, 80, 210}, {80, 170, 240}};
  for (std::size_t i = 0; i < m.giant_paths.size(); ++i) {
    tw::BezierPath path(m.giant_paths[i].control_points, true, 24);
    const float step = 0.25f;
    // The curve is drawn as short straight pieces, a quarter of a world unit each along its
    // length.
    for (float d = 0; d < path.length(); d += step)
      cv.line(path.point_at_distance(d), path.point_at_distance(d + step), 0.35f, path_colour[i % 2]);
    for (Vec2 w : m.giant_paths[i].waypoints) cv.disc(w, 0.7f, path_colour[i % 2]);
    // The giant's start.
    cv.ring(m.giant_paths[i].waypoints.front(), 1.6f, path_colour[i % 2]);
  }

  for (const auto& s : m.spawn_points) {
    cv.ring(s.pos, 20.0f, {240, 240, 240}, 0.25f);  // no totem inside
    cv.disc(s.pos, 1.1f, {250, 250, 250});
  }
  for (const auto& t : m.markers.totems) {
    cv.ring(t.pos, 12.5f, {230, 70, 50}, 0.35f);  // half the spacing: rings never overlap
    cv.square(t.pos, 1.0f, {235, 70, 50});
  }
  for (const auto& s : m.markers.spiders) cv.disc(s.pos, 0.8f, {220, 210, 60});
  for (const auto& t : m.markers.traps) cv.square(t.pos, 0.7f, {245, 150, 30});
  return cv.take();
}

}  // namespace mapgen
