#include "platform/render/gfx/meshes.hpp"

#include <algorithm>
#include <cmath>

namespace tw::gfx {
namespace {

// Up axis turned counter-clockwise on a y-down screen.
Vec2 screen_dir(float deg) {
  float a = deg * kDeg2Rad;
  return {-std::sin(a), -std::cos(a)};
}

float angular_falloff(float rel_deg, float inner_span, float outer_span) {
  float a = std::fabs(rel_deg);
  float half_in = inner_span * 0.5f, half_out = outer_span * 0.5f;
  if (a <= half_in) return 1;
  if (a >= half_out) return outer_span >= 360 ? (inner_span >= 360 ? 1.0f : 0.0f) : 0.0f;
  return 1 - smoothstep01((a - half_in) / (half_out - half_in));
}

// Radial rings between inner and outer radius; Gouraud shading between five rings follows
// the smoothstep closely enough that no banding shows at game light sizes.
constexpr float kRingT[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

}  // namespace

float light_falloff(const LightDraw& l, Vec2 p) {
  if (l.outer_radius <= 0 || l.outer_angle <= 0 || l.intensity <= 0) return 0;
  float outer_span = std::min(l.outer_angle, 360.0f);
  float inner_span = clampf(l.inner_angle, 0, outer_span);
  float inner_r = clampf(l.inner_radius, 0, l.outer_radius);
  Vec2 d = p - l.center;
  float dist = d.length();
  if (dist >= l.outer_radius) return 0;
  float radial = 1;
  if (dist > inner_r) radial = 1 - smoothstep01((dist - inner_r) / (l.outer_radius - inner_r));
  if (dist < 1e-4f) return radial;
  // Angle of d relative to the light's direction, counter-clockwise on screen.
  float abs_deg = std::atan2(-d.x, -d.y) * kRad2Deg;
  float rel = std::remainder(abs_deg - l.direction, 360.0f);
  return radial * angular_falloff(rel, inner_span, outer_span);
}

void append_light_mesh(const LightDraw& l, Mesh& out) {
  if (l.outer_radius <= 0 || l.outer_angle <= 0 || l.intensity <= 0) return;
  float outer_span = std::min(l.outer_angle, 360.0f);
  float inner_span = clampf(l.inner_angle, 0, outer_span);
  float inner_r = clampf(l.inner_radius, 0, l.outer_radius);

  // Angular samples across the cone, with the inner edges as exact samples.
  int full_segments = static_cast<int>(clampf(l.outer_radius / 5.0f, 20, 64));
  float step = 360.0f / static_cast<float>(full_segments);
  int n = std::max(2, static_cast<int>(std::ceil(outer_span / step)));
  float angles[80];
  int count = 0;
  for (int i = 0; i <= n && count < 76; ++i) angles[count++] = -outer_span * 0.5f + outer_span * static_cast<float>(i) / static_cast<float>(n);
  if (inner_span > 0 && inner_span < outer_span) {
    angles[count++] = -inner_span * 0.5f;
    angles[count++] = inner_span * 0.5f;
    std::sort(angles, angles + count);
  }

  auto tint = [&](float f) {
    float k = f * l.intensity;
    return Color{l.color.r * k, l.color.g * k, l.color.b * k, 1};
  };

  int base = static_cast<int>(out.vertices.size());
  out.vertices.push_back({l.center, tint(1), {}});
  // Rings: the inner radius (full strength) then the falloff rings out to the outer radius.
  float ring_r[6];
  float ring_f[6];
  int rings = 0;
  if (inner_r > 0.5f) {
    ring_r[rings] = inner_r;
    ring_f[rings++] = 1;
  }
  for (float t : kRingT) {
    if (t == 0 && rings > 0) continue;
    float r = inner_r + (l.outer_radius - inner_r) * t;
    if (r < 0.5f) continue;
    ring_r[rings] = r;
    ring_f[rings++] = 1 - smoothstep01(t);
  }
  for (int k = 0; k < rings; ++k) {
    for (int i = 0; i < count; ++i) {
      float af = angular_falloff(angles[i], inner_span, outer_span);
      Vec2 p = l.center + screen_dir(l.direction + angles[i]) * ring_r[k];
      out.vertices.push_back({p, tint(ring_f[k] * af), {}});
    }
  }
  auto ring_index = [&](int k, int i) { return base + 1 + k * count + i; };
  for (int i = 0; i + 1 < count; ++i) {
    out.indices.insert(out.indices.end(), {base, ring_index(0, i), ring_index(0, i + 1)});
  }
  for (int k = 0; k + 1 < rings; ++k) {
    for (int i = 0; i + 1 < count; ++i) {
      int a = ring_index(k, i), b = ring_index(k, i + 1), c = ring_index(k + 1, i), d = ring_index(k + 1, i + 1);
      out.indices.insert(out.indices.end(), {a, c, b, b, c, d});
    }
  }
}

void append_radial_fill_mesh(const RadialFillDraw& f, Mesh& out) {
  float amount = clamp01(f.amount);
  if (amount <= 0 || f.rect.w <= 0 || f.rect.h <= 0) return;
  float hw = f.rect.w * 0.5f, hh = f.rect.h * 0.5f;
  Vec2 c{f.rect.x + hw, f.rect.y + hh};
  float sweep = amount * 360.0f * (f.clockwise ? 1.0f : -1.0f);

  // Clock angles from the start along the sweep; rect corners are exact samples so the
  // boundary stays straight.
  std::vector<float> offs;
  int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 6.0f)));
  for (int i = 0; i <= n; ++i) offs.push_back(sweep * static_cast<float>(i) / static_cast<float>(n));
  if (!f.ellipse) {
    float ca = std::atan2(hw, hh) * kRad2Deg;  // clock angle of the top-right corner
    for (float corner : {ca, 180 - ca, 180 + ca, 360 - ca}) {
      float o = corner - f.start_angle;
      if (!f.clockwise) o = -o;
      o = std::fmod(o, 360.0f);
      if (o < 0) o += 360;
      if (o > 0 && o < std::fabs(sweep)) offs.push_back(f.clockwise ? o : -o);
    }
    std::sort(offs.begin(), offs.end(), [&](float a, float b) { return std::fabs(a) < std::fabs(b); });
  }

  int base = static_cast<int>(out.vertices.size());
  auto uv_of = [&](Vec2 p) { return Vec2{(p.x - f.rect.x) / f.rect.w, (p.y - f.rect.y) / f.rect.h}; };
  out.vertices.push_back({c, f.color, uv_of(c)});
  for (float o : offs) {
    float a = (f.start_angle + o) * kDeg2Rad;
    Vec2 d{std::sin(a), -std::cos(a)};
    Vec2 p;
    if (f.ellipse) {
      p = {c.x + d.x * hw, c.y + d.y * hh};
    } else {
      float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
      float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
      p = c + d * std::min(tx, ty);
    }
    out.vertices.push_back({p, f.color, uv_of(p)});
  }
  int m = static_cast<int>(offs.size());
  for (int i = 0; i + 1 < m; ++i) out.indices.insert(out.indices.end(), {base, base + 1 + i, base + 2 + i});
}

void append_water_mesh(const WaterDraw& w, Mesh& out) {
  if (w.rect.w <= 0 || w.rect.h <= 0) return;
  int cols = std::clamp(w.columns, 1, 128), rows = std::clamp(w.rows, 1, 128);
  float t = w.time * w.speed * 100.0f;
  float amp = w.noise_power * w.turbulence;
  float sx = w.noise_scale * std::max(w.pattern_size_reduction.x, 0.01f);
  float sy = w.noise_scale * std::max(w.pattern_size_reduction.y, 0.01f);
  int base = static_cast<int>(out.vertices.size());
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= cols; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(cols);
      float v = static_cast<float>(j) / static_cast<float>(rows);
      // Two crossing sine swells stand in for noise: cheap, smooth, never repeating visibly.
      float nu = std::sin(v * sy * 2.3f + t * 1.7f) + 0.5f * std::sin(u * sx * 3.1f - t * 1.3f + v * sy * 1.1f);
      float nv = std::cos(u * sx * 2.7f - t * 1.5f) + 0.5f * std::cos(v * sy * 3.7f + t * 1.1f);
      Vec2 uv{clamp01(u + nu * amp), clamp01((w.flip_y ? 1 - v : v) + nv * amp * w.refraction)};
      Vec2 p{w.rect.x + u * w.rect.w, w.rect.y + v * w.rect.h};
      out.vertices.push_back({p, w.color, uv});
    }
  }
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      int a = base + j * (cols + 1) + i, b = a + 1, c = a + cols + 1, d = c + 1;
      out.indices.insert(out.indices.end(), {a, c, b, b, c, d});
    }
  }
}

void append_vignette_mesh(int w, int h, float strength, float softness, Color color, Mesh& out) {
  if (w <= 0 || h <= 0 || strength <= 0) return;
  constexpr int kCols = 24, kRows = 14;
  float edge0 = 0.8f * (1 - clamp01(softness));
  int base = static_cast<int>(out.vertices.size());
  for (int j = 0; j <= kRows; ++j) {
    for (int i = 0; i <= kCols; ++i) {
      float nx = static_cast<float>(i) / kCols * 2 - 1, ny = static_cast<float>(j) / kRows * 2 - 1;
      float d = std::sqrt((nx * nx + ny * ny) * 0.5f);  // 1 at the corners
      float a = clamp01(strength) * smoothstep01((d - edge0) / (1 - edge0));
      Color c = color;
      c.a = a * color.a;
      out.vertices.push_back({{static_cast<float>(i) / kCols * static_cast<float>(w), static_cast<float>(j) / kRows * static_cast<float>(h)}, c, {}});
    }
  }
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kCols; ++i) {
      int a = base + j * (kCols + 1) + i, b = a + 1, c = a + kCols + 1, d = c + 1;
      out.indices.insert(out.indices.end(), {a, c, b, b, c, d});
    }
  }
}

}  // namespace tw::gfx
