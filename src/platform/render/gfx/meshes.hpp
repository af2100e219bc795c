#pragma once
// Triangle meshes for lights, radial fills, water and the vignette. Pure functions: they only
// append vertices and indices (indices are relative to the first appended vertex's position
// in `out_v`), so they are cheap to test without a device.
#include <vector>

#include "platform/render/gfx/types.hpp"

namespace tw::gfx {

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;
  void clear() {
    vertices.clear();
    indices.clear();
  }
};

// Strength of a light at a point, 0..1 before colour and intensity: the same falloff the mesh
// approximates (smooth from inner to outer radius and from inner to outer angle).
float light_falloff(const LightDraw& light, Vec2 point);

// The radial part of the falloff at d = distance / outer radius: 1 up to the inner ratio, a
// smoothstep down to 0 at d = 1.
float light_radial_falloff(float d, float inner_ratio);

// The light gradient texture spans +-kLightTextureReach outer radii around its centre.
constexpr float kLightTextureReach = 1.25f;

// Appends the light as a fan to be drawn with the gradient texture for its inner ratio:
// uv locates each vertex in that texture; colours are colour * intensity * angular falloff.
void append_light_mesh(const LightDraw& light, Mesh& out);

// Appends the swept part of the fill; uv is 0..1 over `rect`.
void append_radial_fill_mesh(const RadialFillDraw& fill, Mesh& out);

// Appends the water grid; uv is 0..1 over the whole texture.
void append_water_mesh(const WaterDraw& water, Mesh& out);

// Appends a screen-sized grid of the vignette colour whose alpha grows towards the corners.
void append_vignette_mesh(int w, int h, float strength, float softness, Color color, Mesh& out);

inline float smoothstep01(float t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

}  // namespace tw::gfx
