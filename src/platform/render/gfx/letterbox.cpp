/*
 * Computes the scale and centring offset that fit the logical picture into the output, and inverts
 * them to turn window and touch points into logical coordinates.
 */
#include "platform/render/gfx/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace tw::gfx {

Letterbox fit_letterbox(int out_w, int out_h, int logical_w, int logical_h, bool whole_pixels) {
  Letterbox lb;
  if (out_w <= 0 || out_h <= 0 || logical_w <= 0 || logical_h <= 0) {
    // The scale keeps its default of 1 here, so the divisions by it below stay finite.
    lb.w = static_cast<float>(std::max(logical_w, 0));
    lb.h = static_cast<float>(std::max(logical_h, 0));
    return lb;
  }
  lb.scale = std::min(static_cast<float>(out_w) / static_cast<float>(logical_w),
                      static_cast<float>(out_h) / static_cast<float>(logical_h));
  // A scale under 1 stays fractional, since flooring would make it 0. For 320x180 in 1000x700,
  // 3.125 becomes 3, leaving x = 20 and y = 80.
  if (whole_pixels && lb.scale >= 1) lb.scale = std::floor(lb.scale);
  lb.w = static_cast<float>(logical_w) * lb.scale;
  lb.h = static_cast<float>(logical_h) * lb.scale;
  lb.x = (static_cast<float>(out_w) - lb.w) * 0.5f;
  lb.y = (static_cast<float>(out_h) - lb.h) * 0.5f;
  return lb;
}

Vec2 window_to_logical(const Letterbox& lb, Vec2 window_pt, int win_w, int win_h, int out_w, int out_h) {
  // High-DPI: the drawable has more pixels than the window has points.
  float sx = win_w > 0 ? static_cast<float>(out_w) / static_cast<float>(win_w) : 1.0f;
  float sy = win_h > 0 ? static_cast<float>(out_h) / static_cast<float>(win_h) : 1.0f;
  Vec2 px{window_pt.x * sx, window_pt.y * sy};
  return {(px.x - lb.x) / lb.scale, (px.y - lb.y) / lb.scale};
}

Vec2 touch_to_logical(const Letterbox& lb, Vec2 normalised, int out_w, int out_h) {
  Vec2 px{normalised.x * static_cast<float>(out_w), normalised.y * static_cast<float>(out_h)};
  // With that fit, a touch at 0.5 across is pixel 500, and (500 - 20) / 3 = 160, the logical
  // middle.
  return {(px.x - lb.x) / lb.scale, (px.y - lb.y) / lb.scale};
}

}  // namespace tw::gfx
