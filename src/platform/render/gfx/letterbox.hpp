#pragma once
// Fitting the logical picture into a window of any shape: the largest scale that shows all of
// it, centred, with black bars on the two spare sides.
#include "platform/core/math.hpp"

namespace tw::gfx {

struct Letterbox {
  float x = 0, y = 0;  // top-left of the picture in output pixels
  float w = 0, h = 0;  // size of the picture in output pixels
  float scale = 1;     // output pixels per logical pixel
};

// out_w/out_h: drawable size in pixels. A degenerate size gives a scale of 1 at the origin.
// `whole_pixels`: the scale is rounded down to a whole number (at least 1), so every logical
// pixel is the same number of output pixels; the bars grow instead.
Letterbox fit_letterbox(int out_w, int out_h, int logical_w, int logical_h, bool whole_pixels = false);

// Window point (as events report it: points, not pixels on high-DPI screens) to logical px.
// win_w/win_h is the window size in points; the letterbox is in output pixels. Points in the
// bars map outside 0..logical size; callers decide whether they count.
Vec2 window_to_logical(const Letterbox& lb, Vec2 window_pt, int win_w, int win_h, int out_w, int out_h);

// Touch positions arrive normalised 0..1 over the window.
Vec2 touch_to_logical(const Letterbox& lb, Vec2 normalised, int out_w, int out_h);

}  // namespace tw::gfx
