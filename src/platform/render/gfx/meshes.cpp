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

}  // namespace

float light_falloff(const LightDraw& l, Vec2 p) {
  if (l.outer_radius <= 0 || l.outer_angle <= 0 || l.intensity <= 0) return 0;
  float outer_span = std::min(l.outer_angle, 360.0f);
  float inner_span = clampf(l.inner_angle, 0, outer_span);
  Vec2 d = p - l.center;
  float dist = d.length();
  float radial = light_radial_falloff(dist / l.outer_radius, clamp01(l.inner_radius / l.outer_radius));
  if (dist < 1e-4f) return radial;
  // Angle of d relative to the light's direction, counter-clockwise on screen.
  float abs_deg = std::atan2(-d.x, -d.y) * kRad2Deg;
  float rel = std::remainder(abs_deg - l.direction, 360.0f);
  return radial * angular_falloff(rel, inner_span, outer_span);
}

float light_radial_falloff(float d, float inner_ratio) {
  if (d >= 1) return 0;
  if (d <= inner_ratio) return 1;
  return 1 - smoothstep01((d - inner_ratio) / (1 - inner_ratio));
}

void append_light_mesh(const LightDraw& l, Mesh& out) {
  if (l.outer_radius <= 0 || l.outer_angle <= 0 || l.intensity <= 0) return;
  float outer_span = std::min(l.outer_angle, 360.0f);
  float inner_span = clampf(l.inner_angle, 0, outer_span);
  // The radial falloff comes from the gradient texture; the mesh carries only the angular
  // falloff in its colours. Few triangles per light matter: llvmpipe sets triangles up on the
  // calling thread, and five rings of a few dozen segments cost 0.1 ms per light there.
  bool soft_edge = inner_span < outer_span && !(outer_span >= 360 && inner_span >= 360);
  float max_step = soft_edge ? 7.5f : 30.0f;
  int n = std::max(1, static_cast<int>(std::ceil(outer_span / max_step)));
  float angles[64];
  int count = 0;
  for (int i = 0; i <= n && count < 60; ++i)
    angles[count++] = -outer_span * 0.5f + outer_span * static_cast<float>(i) / static_cast<float>(n);
  if (inner_span > 0 && inner_span < outer_span) {
    angles[count++] = -inner_span * 0.5f;
    angles[count++] = inner_span * 0.5f;
    std::sort(angles, angles + count);
  }
  float step = outer_span / static_cast<float>(n);
  // The rim circumscribes the circle, so the chords never cut the falloff short.
  float rim = l.outer_radius / std::cos(std::min(step, 60.0f) * 0.5f * kDeg2Rad);
  float uv_scale = 0.5f / (kLightTextureReach * l.outer_radius);
  auto uv_of = [&](Vec2 p) { return Vec2{0.5f + (p.x - l.center.x) * uv_scale, 0.5f + (p.y - l.center.y) * uv_scale}; };
  Color ray[64];
  Vec2 rim_p[64];
  for (int i = 0; i < count; ++i) {
    float k = angular_falloff(angles[i], inner_span, outer_span) * l.intensity;
    ray[i] = {l.color.r * k, l.color.g * k, l.color.b * k, 1};
    // SDL's software rasteriser covers an exactly vertical or horizontal shared edge twice
    // or not at all, which additive light shows as a bright or dark streak; a quarter degree
    // off axis it behaves.
    float a = l.direction + angles[i];
    float axis = std::remainder(a, 90.0f);
    if (std::fabs(axis) < 0.05f) a += 0.25f;
    rim_p[i] = l.center + screen_dir(a) * rim;
  }
  // Each triangle has its own centre vertex with the mean of its two rays, so a dark cone
  // edge stays nearly dark all the way in; one shared full-strength centre would leak light
  // along it. (Degenerate triangles would do it exactly, but SDL's software renderer takes
  // such pairs for rectangles and draws them wrongly.)
  for (int i = 0; i + 1 < count; ++i) {
    int b = static_cast<int>(out.vertices.size());
    Color mid{(ray[i].r + ray[i + 1].r) * 0.5f, (ray[i].g + ray[i + 1].g) * 0.5f, (ray[i].b + ray[i + 1].b) * 0.5f, 1};
    out.vertices.push_back({l.center, mid, {0.5f, 0.5f}});
    out.vertices.push_back({rim_p[i], ray[i], uv_of(rim_p[i])});
    out.vertices.push_back({rim_p[i + 1], ray[i + 1], uv_of(rim_p[i + 1])});
    out.indices.insert(out.indices.end(), {b, b + 1, b + 2});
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
      Color c = w.color;
      if (w.oval_edge > 0) {
        float r = std::sqrt((2 * u - 1) * (2 * u - 1) + (2 * v - 1) * (2 * v - 1));
        c.a *= clamp01((1 - r) / std::min(w.oval_edge, 1.0f));
      }
      out.vertices.push_back({p, c, uv});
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
      out.vertices.push_back({{static_cast<float>(i) / kCols * static_cast<float>(w),
                               static_cast<float>(j) / kRows * static_cast<float>(h)},
                              c,
                              {}});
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
