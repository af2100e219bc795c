/*
 * Keeps the sorting layer list and works out the geometry of sprites and cameras. Layer names
 * resolve to positions in one shared list, which the renderer uses as its first sort key. World
 * and screen points convert through the camera's position, roll and pixels per unit, and the two
 * directions undo each other. The fields methods choose which members a visitor gets to see, and
 * under which names.
 */
#include "platform/render/render_components.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/renderer.hpp"

namespace tw {

namespace {

// Built on first use, so the list already holds "Default" before set_sorting_layers is called,
// whatever the start-up order.
std::vector<std::string>& layer_list() {
  static std::vector<std::string> layers{"Default"};
  return layers;
}

// Counter-clockwise for positive degrees with y up: (1, 0) turned by 90 gives (0, 1).
Vec2 rotate(Vec2 v, float deg) {
  float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

void set_sorting_layers(const std::vector<std::string>& names) {
  auto& l = layer_list();
  l = names;
  // Everything that names no layer sorts as "Default", so it must exist.
  if (std::find(l.begin(), l.end(), "Default") == l.end()) l.insert(l.begin(), "Default");
}

const std::vector<std::string>& sorting_layers() { return layer_list(); }

// The index is a place in the drawing order. Replacing the list can change it for the same name,
// so look it up again instead of storing it.
int sorting_layer_index(const std::string& name) {
  const auto& l = layer_list();
  auto it = std::find(l.begin(), l.end(), name);
  if (it == l.end()) it = std::find(l.begin(), l.end(), "Default");
  return it == l.end() ? 0 : static_cast<int>(it - l.begin());
}

// ---- SpriteRenderer ----

Vec2 SpriteRenderer::size() const { return sprite ? sprite->size_units() : Vec2{}; }

// A 2 by 1 sprite with a centred pivot, turned by 90 degrees, gets a box 1 wide and 2 high around
// its position. A negative scale swaps corners, which the minimum and maximum below absorb, so
// width and height stay non-negative. Without a sprite the box is a single point.
Rect SpriteRenderer::bounds() const {
  Vec3 pos = transform().position();
  if (!sprite) return {pos.x, pos.y, 0, 0};
  Vec3 sc = transform().lossy_scale();
  Vec2 sz = sprite->size_units();
  Vec2 piv = sprite->pivot;
  // Mirroring moves the pivot to the other side of the picture: 0.25 becomes 0.75.
  if (flip_x) piv.x = 1 - piv.x;
  if (flip_y) piv.y = 1 - piv.y;
  // Corners relative to the pivot, scaled and turned, then the box around them.
  float rot = transform().rotation_z();
  Vec2 corners[4] = {{-piv.x * sz.x, -piv.y * sz.y},
                     {(1 - piv.x) * sz.x, -piv.y * sz.y},
                     {-piv.x * sz.x, (1 - piv.y) * sz.y},
                     {(1 - piv.x) * sz.x, (1 - piv.y) * sz.y}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : corners) {
    Vec2 p = rotate({c.x * sc.x, c.y * sc.y}, rot);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {pos.x + x0, pos.y + y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::fields(Fields& f) {
  f.add("color", color);
  f.add("flip_x", flip_x);
  f.add("flip_y", flip_y);
  f.add("sorting_layer", sorting_layer);
  f.add("sorting_order", sorting_order);
  f.add("lit", lit);
}

// ---- Camera ----

float Camera::aspect() const {
  if (target_texture && target_texture->height() > 0)
    return static_cast<float>(target_texture->width()) / static_cast<float>(target_texture->height());
  Vec2 s = screen_size();
  return s.y > 0 ? s.x / s.y : 16.0f / 9.0f;
}

namespace {
Vec2 target_px(const Camera& c) {
  if (c.target_texture)
    return {static_cast<float>(c.target_texture->width()), static_cast<float>(c.target_texture->height())};
  return screen_size();
}
}  // namespace

// With a size of 5 and a target 720 pixels high, one unit is 720 / 10 = 72 pixels. On a 1280 by
// 720 target, a point 1 right of and 2 above an unrolled camera lands at (640 + 72, 360 - 144) =
// (712, 216). The floor on the size keeps the division from hitting zero.
Vec2 Camera::world_to_screen(Vec3 world) const {
  Vec2 px = target_px(*this);
  float size = orthographic_size > 1e-4f ? orthographic_size : 1e-4f;
  float ppu = px.y / (2 * size);
  Vec3 cam = transform().position();
  Vec2 d = rotate(Vec2{world.x - cam.x, world.y - cam.y}, -transform().rotation_z());
  return {px.x * 0.5f + d.x * ppu, px.y * 0.5f - d.y * ppu};
}

Vec3 Camera::screen_to_world(Vec2 screen) const {
  Vec2 px = target_px(*this);
  float size = orthographic_size > 1e-4f ? orthographic_size : 1e-4f;
  float ppu = px.y / (2 * size);
  Vec2 d{(screen.x - px.x * 0.5f) / ppu, (px.y * 0.5f - screen.y) / ppu};
  // Undoes world_to_screen in reverse order: pixels to units first, then the roll, then the
  // position.
  d = rotate(d, transform().rotation_z());
  Vec3 cam = transform().position();
  return {cam.x + d.x, cam.y + d.y, 0};
}

Rect Camera::view_rect() const {
  float h = orthographic_size * 2, w = h * aspect();
  Vec3 cam = transform().position();
  float rot = transform().rotation_z();
  if (std::fmod(std::fabs(rot), 360.0f) > 1e-3f) {
    // A turned view: the box around the turned rectangle.
    float c = std::fabs(std::cos(rot * kDeg2Rad)), s = std::fabs(std::sin(rot * kDeg2Rad));
    // At 90 degrees c is 0 and s is 1, so width and height swap.
    float bw = w * c + h * s, bh = w * s + h * c;
    w = bw;
    h = bh;
  }
  return {cam.x - w * 0.5f, cam.y - h * 0.5f, w, h};
}

Camera* Camera::main() {
  Engine* e = Engine::current();
  if (!e || !e->scene()) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : e->scene()->find_objects_of_type<Camera>()) {
    if (c->target_texture || !c->is_active_and_enabled()) continue;
    // Strictly lower, so of cameras with equal depth the first one found stays.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

void Camera::fields(Fields& f) {
  f.add("orthographic_size", orthographic_size);
  f.add("background", background);
  f.add("depth", depth);
  f.add("shake_offset", shake_offset);
  f.add("shake_roll", shake_roll);
}

// ---- Light2D ----

std::vector<Light2D*> Light2D::all(Scene& s) {
  // Disabled lights on active objects count: the game finds lights to switch them on.
  std::vector<Light2D*> out;
  s.visit_objects([&](GameObject& g) {
    if (!g.active_in_hierarchy() || g.destroying()) return;
    for (Light2D* l : g.get_components<Light2D>()) out.push_back(l);
  });
  return out;
}

void Light2D::fields(Fields& f) {
  // The labels stand in the order of the LightType values.
  f.add("light_type", light_type, {"Global", "Point"});
  f.add("color", color);
  f.add("intensity", intensity);
  f.add("point_light_inner_radius", point_light_inner_radius);
  f.add("point_light_outer_radius", point_light_outer_radius);
  f.add("point_light_inner_angle", point_light_inner_angle);
  f.add("point_light_outer_angle", point_light_outer_angle);
  f.add("falloff_intensity", falloff_intensity);
}

// ---- PostProcessVolume ----

void PostProcessVolume::fields(Fields& f) {
  f.add("vignette", vignette);
  f.add("vignette_intensity", vignette_intensity);
  f.add("vignette_smoothness", vignette_smoothness);
  f.add("vignette_color", vignette_color);
  f.add("grain", grain);
  f.add("grain_intensity", grain_intensity);
  f.add("grading", grading);
  f.add("grading_tint", grading_tint);
  f.add("grading_saturation", grading_saturation);
  f.add("grading_contrast", grading_contrast);
}

}  // namespace tw
