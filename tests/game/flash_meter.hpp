#pragma once
// Flashes in drawn frames, by the general-flash and red-flash rules: a flash is a pair of
// opposite changes of relative luminance of 0.10 or more where the darker state is below 0.80;
// a red flash a pair of opposite changes of 20 or more in the red measure (R - G - B) x 320 of
// saturated red (red at least 80 % of the channel sum, linear values). Each is measured on the
// mean of regions: the whole frame, the cells of an 8 x 6 grid (each a little smaller than a
// quarter of a 10-degree field on a phone at reading distance) and that grid shifted by half a
// cell. Frames are fed one by one at 60 a second.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace flash {

inline double linear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Frame indices of the changes: swings of `size` or more from the last extreme, alternating in
// direction; with `dark_below` > 0 the darker state of a swing must be below it.
inline std::vector<int> transitions(const std::vector<double>& l, double size, double dark_below) {
  std::vector<int> at;
  if (l.empty()) return at;
  double lo = l[0], hi = l[0];
  int dir = 0;  // +1 after a rise, -1 after a fall
  for (int i = 1; i < static_cast<int>(l.size()); ++i) {
    const double v = l[static_cast<std::size_t>(i)];
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const bool dark_ok_up = dark_below <= 0 || lo < dark_below;
    const bool dark_ok_down = dark_below <= 0 || v < dark_below;
    if (dir != 1 && v - lo >= size && dark_ok_up) {
      at.push_back(i);
      dir = 1;
      hi = v;
    } else if (dir != -1 && hi - v >= size && dark_ok_down) {
      at.push_back(i);
      dir = -1;
      lo = v;
    }
  }
  return at;
}

// The most changes that fall within any one second (60 frames).
inline int most_in_a_second(const std::vector<int>& at) {
  int most = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    int n = 0;
    for (std::size_t j = i; j < at.size() && at[j] - at[i] < 60; ++j) ++n;
    most = std::max(most, n);
  }
  return most;
}

class Meter {
 public:
  Meter(int w, int h) : w_(w), h_(h), lum_(static_cast<std::size_t>(w) * h), red_(lum_.size()) {
    regions_.push_back({0, 0, w, h, {}, {}});
    const int cw = w / 8, ch = h / 6;
    for (int shift = 0; shift < 2; ++shift)
      for (int y = shift * ch / 2; y + ch <= h; y += ch)
        for (int x = shift * cw / 2; x + cw <= w; x += cw) regions_.push_back({x, y, x + cw, y + ch, {}, {}});
    for (int i = 0; i < 256; ++i) lut_[i] = linear(i);
  }

  void add(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i < lum_.size(); ++i) {
      const std::uint8_t* p = &rgba[i * 4];
      const double r = lut_[p[0]], g = lut_[p[1]], b = lut_[p[2]];
      lum_[i] = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      const double sum = r + g + b;
      red_[i] = sum > 0 && r / sum >= 0.8 ? std::max(0.0, (r - g - b) * 320.0) : 0.0;
    }
    for (Region& reg : regions_) {
      double l = 0, red = 0;
      for (int y = reg.y0; y < reg.y1; ++y)
        for (int x = reg.x0; x < reg.x1; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * w_ + x;
          l += lum_[i];
          red += red_[i];
        }
      const double n = static_cast<double>((reg.x1 - reg.x0) * (reg.y1 - reg.y0));
      reg.lum.push_back(l / n);
      reg.red.push_back(red / n);
    }
  }

  // Flashes are pairs of changes: three flashes in a second are six changes.
  int most_changes_in_a_second() const {
    int most = 0;
    for (const Region& r : regions_) most = std::max(most, most_in_a_second(transitions(r.lum, 0.10, 0.80)));
    return most;
  }
  int most_red_changes_in_a_second() const {
    int most = 0;
    for (const Region& r : regions_) most = std::max(most, most_in_a_second(transitions(r.red, 20.0, 0)));
    return most;
  }
  // The largest change of a region's luminance from one frame to the next: a pop, not a fade,
  // when it is near the size of a flash.
  double largest_step() const {
    double most = 0;
    for (const Region& r : regions_)
      for (std::size_t i = 1; i < r.lum.size(); ++i) most = std::max(most, std::fabs(r.lum[i] - r.lum[i - 1]));
    return most;
  }
  double widest_range() const {
    double most = 0;
    for (const Region& r : regions_) {
      const auto [lo, hi] = std::minmax_element(r.lum.begin(), r.lum.end());
      if (lo != r.lum.end()) most = std::max(most, *hi - *lo);
    }
    return most;
  }
  int frames() const { return static_cast<int>(regions_.front().lum.size()); }

 private:
  struct Region {
    int x0, y0, x1, y1;
    std::vector<double> lum, red;  // per frame
  };
  int w_, h_;
  std::vector<double> lum_, red_;
  std::vector<Region> regions_;
  double lut_[256];
};

}  // namespace flash
