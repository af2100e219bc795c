/*
 * Maps a screen point, or the object selected so far, to a game object, and turns an object into
 * lines of text. A screen point goes through the camera into world space before it is compared
 * with sprite bounds, while the Tab order works in world space from the start. The text comes from
 * a visitor handed to each component, which appends to the same vector as the component headings,
 * so fields land under their own heading. Nothing is kept between calls; the caller holds the
 * selection.
 */
#include "platform/render/inspector.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/core/fields.hpp"
#include "platform/core/object.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

namespace tw::inspector {

namespace {

bool holds(const Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

float dist2(Vec2 a, Vec2 b) {
  Vec2 d = a - b;
  return d.x * d.x + d.y * d.y;
}

Vec2 flat(Vec3 v) { return {v.x, v.y}; }

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", static_cast<double>(v));
  return buf;
}

// The two leading spaces set field lines apart from component headings; the debug panel picks its
// text colour by that prefix.
struct LineWriter : FieldVisitor {
  std::vector<std::string>& out;
  explicit LineWriter(std::vector<std::string>& o) : out(o) {}
  void visit(const char* name, const FieldRef& f) override {
    std::string line = "  ";
    line.append(name);
    line.append(" = ");
    line.append(field_to_text(f));
    out.push_back(std::move(line));
  }
};

}  // namespace

GameObject* pick_sprite(Scene& s, const Camera& cam, Vec2 screen_px) {
  Vec2 p = flat(cam.screen_to_world(screen_px));
  GameObject* best = nullptr;
  float best_d = 0;
  for (SpriteRenderer* sr : s.find_objects_of_type<SpriteRenderer>()) {
    if (sr->destroying() || !sr->sprite) continue;
    // The box is axis-aligned, so a turned sprite can also be picked in the empty corners around
    // it.
    Rect b = sr->bounds();
    if (!holds(b, p)) continue;
    float d = dist2(p, {b.x + b.w * 0.5f, b.y + b.h * 0.5f});
    // Ties go to the later one, which is usually drawn on top.
    if (!best || d <= best_d) {
      best = &sr->game_object();
      best_d = d;
    }
  }
  return best;
}

GameObject* next_near_center(Scene& s, const Camera& cam, const GameObject* current) {
  Rect view = cam.view_rect();
  Vec2 c = flat(cam.transform().position());
  struct Near {
    GameObject* g;
    float d;
  };
  std::vector<Near> near;
  s.visit_objects([&](GameObject& g) {
    if (!g.active_in_hierarchy() || g.destroying() || ui::canvas_of(g)) return;
    Vec2 p = flat(g.transform().position());
    if (holds(view, p)) near.push_back({&g, dist2(p, c)});
  });
  if (near.empty()) return nullptr;
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.d < b.d; });
  // With three objects, a current one at index 2 gives (2 + 1) % 3 = 0, back to the nearest.
  for (std::size_t i = 0; i < near.size(); ++i)
    if (near[i].g == current) return near[(i + 1) % near.size()].g;
  return near.front().g;
}

std::vector<std::string> lines(GameObject& g) {
  std::vector<std::string> out;
  Vec3 p = g.transform().position();
  std::string head = g.name;
  if (!g.tag.empty() && g.tag != "Untagged") head.append("  tag ").append(g.tag);
  head.append("  at (").append(num(p.x)).append(", ").append(num(p.y)).append(")");
  if (!g.active_self()) head.append("  inactive");
  out.push_back(std::move(head));
  LineWriter w(out);
  Fields f(w);
  for (const auto& c : g.components()) {
    std::string name = c->type_name();
    if (!c->enabled()) name.append(" (disabled)");
    out.push_back(std::move(name));
    c->fields(f);
  }
  return out;
}

}  // namespace tw::inspector
