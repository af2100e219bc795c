/*
 * Lays out UI elements, maps them to the logical screen, and turns mouse and touch input into
 * clicks, toggles and stick values. Layout climbs from an element to its nearest canvas and works
 * in y-up canvas units; a separate step converts the result to y-down logical pixels. Hit tests go
 * through the same two steps as the public rectangle query. Each frame the pointer system handles
 * presses, then moves, then releases: a press captures the topmost control under it, and later
 * events of that pointer go to the captured object wherever the pointer has moved.
 */
#include "platform/render/ui.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/input.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"

namespace tw {

namespace {

// Screen-space canvases keep their reference layout and grow or shrink with the logical
// screen, weighing width and height alike (a wide phone neither crops nor squashes it).
float screen_canvas_scale(const Canvas& c) {
  Vec2 s = screen_size();
  Vec2 ref = c.reference_resolution;
  if (ref.x <= 0 || ref.y <= 0 || s.x <= 0 || s.y <= 0) return 1.0f;
  // The geometric mean of both ratios: a 1600 x 720 screen with a 1280 x 720 reference gives
  // sqrt(1.25 * 1), about 1.118. A size that is not above zero falls back to 1, which also keeps
  // the divisions by this scale valid.
  return std::sqrt((s.x / ref.x) * (s.y / ref.y));
}

// The element's rectangle in its canvas's units (x, y bottom-left, y up).
bool canvas_rect(const GameObject& g, Rect& out, const Canvas*& canvas) {
  // The object's own canvas is tested before its parent, so a nested canvas starts a fresh layout
  // instead of using the outer one's rectangle. The recursion ends there, or fails at a root with
  // no canvas.
  if (const Canvas* c = g.get_component<Canvas>()) {
    canvas = c;
    if (c->mode == Canvas::Mode::ScreenSpace) {
      float s = screen_canvas_scale(*c);
      Vec2 sz = screen_size();
      // The canvas covers the whole screen in its own units: at scale 2, a 1280 x 720 screen is
      // 640 x 360 units.
      out = {0, 0, sz.x / s, sz.y / s};
    } else {
      const RectTransform* rt = g.get_component<RectTransform>();
      Vec2 size = rt ? rt->size_delta : c->reference_resolution;
      Vec2 piv = rt ? rt->pivot : Vec2{0.5f, 0.5f};
      // The pivot lands on (0, 0), so the canvas's transform places and turns it about that point.
      out = {-piv.x * size.x, -piv.y * size.y, size.x, size.y};
    }
    return true;
  }
  const GameObject* parent = g.parent();
  if (!parent) return false;
  Rect p;
  if (!canvas_rect(*parent, p, canvas)) return false;
  const RectTransform* rt = g.get_component<RectTransform>();
  if (!rt) {
    out = p;  // a plain object inside a canvas fills its parent
    return true;
  }
  Vec2 amin{p.x + rt->anchor_min.x * p.w, p.y + rt->anchor_min.y * p.h};
  Vec2 amax{p.x + rt->anchor_max.x * p.w, p.y + rt->anchor_max.y * p.h};
  // size_delta is added to the span between the anchors. With both anchors at one point it is the
  // size itself; with anchors 0 and 1 in a 200-wide parent, -20 gives 180.
  float w = amax.x - amin.x + rt->size_delta.x, h = amax.y - amin.y + rt->size_delta.y;
  Vec2 ref{lerpf(amin.x, amax.x, rt->pivot.x) + rt->anchored_position.x,
           lerpf(amin.y, amax.y, rt->pivot.y) + rt->anchored_position.y};
  // Steps back from the pivot point to the bottom-left corner: in that example, with pivot 0.5 and
  // no offset, the pivot is at 100 and x is 10.
  out = {ref.x - rt->pivot.x * w, ref.y - rt->pivot.y * h, w, h};
  return true;
}

Camera* world_canvas_camera(const Canvas& c) {
  if (Camera* cam = c.render_camera.get()) return cam;
  return Camera::main();
}

bool to_screen(const Canvas& c, Rect r, Rect& out) {
  if (c.mode == Canvas::Mode::ScreenSpace) {
    float s = screen_canvas_scale(c);
    float h = screen_size().y;
    // The upper edge, r.y + r.h, becomes the screen y: at scale 1 on a 720-high screen, an element
    // at y 10 and 50 high starts at 660.
    out = {r.x * s, h - (r.y + r.h) * s, r.w * s, r.h * s};
    return true;
  }
  Camera* cam = world_canvas_camera(c);
  if (!cam) return false;
  const Transform& t = c.game_object().transform();
  Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
  // A turned canvas or a rolled camera can make any corner the outermost, so all four are
  // projected and the result is the upright box around them.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 k : corners) {
    Vec2 p = cam->world_to_screen(t.transform_point({k.x, k.y, 0}));
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

bool over(const GameObject& g, Vec2 p) {
  Rect r;
  return ui::screen_rect_of(g, r) && p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

bool is_control(const GameObject& g) {
  // Turning raycast_target off takes the object out of picking even when it holds a button, and
  // this holds for a disabled image too. Its children are still judged on their own.
  if (const Image* img = g.get_component<Image>(); img && !img->raycast_target) return false;
  for (const auto& c : g.components()) {
    if (!c->enabled()) continue;
    if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Toggle*>(c.get()) ||
        dynamic_cast<const Joystick*>(c.get()))
      return true;
  }
  return false;
}

// Depth first in drawing order: later results lie on top.
void collect_controls(GameObject& g, std::vector<GameObject*>& out) {
  if (!g.active_in_hierarchy() || g.destroying()) return;
  if (is_control(g)) out.push_back(&g);
  for (GameObject* ch : g.children()) collect_controls(*ch, out);
}

void ensure_ui_system(const Component& c) {
  // Templates are left out, so that only real controls ask their scene for the pointer system.
  if (!c.game_object().is_template()) c.scene().system<UiSystem>();
}

}  // namespace

// ---- Canvas, RectTransform ----

void Canvas::fields(Fields& f) {
  f.add("mode", mode, {"ScreenSpace", "WorldSpace"});
  f.add("render_camera", render_camera);
  f.add("reference_resolution", reference_resolution);
  f.add("sorting_order", sorting_order);
}

Rect RectTransform::screen_rect() const {
  Rect r;
  if (!ui::screen_rect_of(game_object(), r)) return {};
  return r;
}

Vec2 RectTransform::rect_size() const {
  Rect r;
  const Canvas* c = nullptr;
  // Outside any canvas there is no parent rectangle to stretch against, so size_delta stands as
  // the size.
  if (!canvas_rect(game_object(), r, c)) return size_delta;
  return {r.w, r.h};
}

void RectTransform::fields(Fields& f) {
  f.add("anchor_min", anchor_min);
  f.add("anchor_max", anchor_max);
  f.add("pivot", pivot);
  f.add("anchored_position", anchored_position);
  f.add("size_delta", size_delta);
}

// ---- Image, Text ----

void Image::fields(Fields& f) {
  f.add("color", color);
  f.add("fill_method", fill_method, {"Simple", "Horizontal", "Vertical", "Radial360"});
  f.add("fill_amount", fill_amount);
  f.add("fill_clockwise", fill_clockwise);
  f.add("fill_origin", fill_origin);
  f.add("raycast_target", raycast_target);
  f.add("preserve_aspect", preserve_aspect);
}

void Text::fields(Fields& f) {
  f.add("text", text);
  f.add("font_size", font_size);
  f.add("color", color);
  f.add("alignment", alignment,
        {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
         "LowerCenter", "LowerRight"});
  f.add("rich_text", rich_text);
  f.add("word_wrap", word_wrap);
  f.add("bold", bold);
  f.add("italic", italic);
  f.add("line_spacing", line_spacing);
}

// ---- Button, Toggle ----

void Button::click() {
  if (!interactable) return;
  // A handler may add or remove handlers (or destroy the button): run a copy.
  auto handlers = on_click_;
  for (auto& fn : handlers)
    if (fn) fn();
}

void Button::awake() { ensure_ui_system(*this); }

void Button::fields(Fields& f) {
  f.add("interactable", interactable);
  f.add("normal_color", normal_color);
  f.add("pressed_color", pressed_color);
  f.add("disabled_color", disabled_color);
  f.op("click", [this] { click(); });
}

void Toggle::set_is_on(bool v) {
  // Setting the same value again calls no handlers. On a change, the state and checkmark are
  // updated first, so handlers see the new value.
  if (v == is_on_) return;
  is_on_ = v;
  if (GameObject* c = checkmark.get()) c->set_active(v);
  auto handlers = on_value_changed_;
  for (auto& fn : handlers)
    if (fn) fn(v);
}

void Toggle::awake() {
  ensure_ui_system(*this);
  // Brings the checkmark in line with the starting value without calling handlers.
  if (GameObject* c = checkmark.get()) c->set_active(is_on_);
}

void Toggle::fields(Fields& f) {
  f.add("interactable", interactable);
  f.add("is_on", is_on_);
  f.add("checkmark", checkmark);
  f.op("toggle", [this] { set_is_on(!is_on_); });
}

// ---- Joystick ----

namespace {
// Values beyond the dead zone are not rescaled: with 0.2, an input of 0.19 gives 0 and 0.21 gives
// 0.21.
float shape_axis(float v, float dead_zone) { return std::fabs(v) < dead_zone ? 0.0f : clampf(v, -1, 1); }
}  // namespace

float Joystick::horizontal() const {
  // An override replaces the touch value and skips the dead zone.
  if (auto o = input().joystick_override()) return clampf(o->x, -1, 1);
  return shape_axis(value_.x, dead_zone);
}

float Joystick::vertical() const {
  if (auto o = input().joystick_override()) return clampf(o->y, -1, 1);
  return shape_axis(value_.y, dead_zone);
}

void Joystick::awake() { ensure_ui_system(*this); }

// A hidden stick lets go: no stale push once it shows again.
void Joystick::on_disable() {
  held_ = false;
  // -2 means no pointer, as -1 is the mouse. A capture may outlive this, but moves compare the
  // pointer and no longer reach the stick.
  pointer_ = -2;
  value_ = {};
}

void Joystick::fields(Fields& f) {
  f.add("handle_range", handle_range);
  f.add("dead_zone", dead_zone);
  f.add("radius_px", radius_px);
  f.add("drawn", drawn);
}

// ---- The pointer system ----

UiSystem::UiSystem(Scene&) {}

void UiSystem::press(Scene& s, int pointer, Vec2 pos) {
  GameObject* g = ui::pick(s, pos);
  if (!g) return;
  captures_.push_back({pointer, g});
  // A button that is not interactable is still captured, so the press does not reach a control
  // beneath it; it just never looks pressed.
  if (Button* b = g->get_component<Button>(); b && b->enabled()) b->pressed_ = b->interactable;
  if (Joystick* j = g->get_component<Joystick>(); j && j->enabled()) {
    j->held_ = true;
    j->pointer_ = pointer;
    // The stick is centred where the finger lands, so it starts at rest.
    j->center_ = pos;
    j->value_ = {};
  }
}

void UiSystem::move(int pointer, Vec2 pos) {
  for (Capture& c : captures_) {
    if (c.pointer != pointer) continue;
    GameObject* g = c.target.get();
    if (!g) continue;
    // Sliding off lifts the button and sliding back presses it again, as the capture stays until
    // release.
    if (Button* b = g->get_component<Button>()) b->pressed_ = b->interactable && over(*g, pos);
    if (Joystick* j = g->get_component<Joystick>(); j && j->pointer_ == pointer) {
      float r = j->radius_px > 1 ? j->radius_px : 1;
      Vec2 d = (pos - j->center_) / r;
      d.y = -d.y;  // screen y grows down, the stick's up is positive
      float len = d.length();
      // Limits the push to the unit circle while keeping its direction: with radius 25, a drag of
      // 30 right and 40 down is (1.2, -1.6), length 2, and becomes (0.6, -0.8).
      if (len > 1) d = d / len;
      float range = j->handle_range > 0 ? j->handle_range : 1;
      j->value_ = {clampf(d.x * range, -1, 1), clampf(d.y * range, -1, 1)};
    }
  }
}

void UiSystem::release(int pointer, Vec2 pos, bool cancelled) {
  for (std::size_t i = 0; i < captures_.size();) {
    if (captures_[i].pointer != pointer) {
      ++i;
      continue;
    }
    // The reference is copied and the capture removed before any handler can run. The index stays
    // put because the next entry slides into this place.
    Ref<GameObject> target = captures_[i].target;
    captures_.erase(captures_.begin() + static_cast<std::ptrdiff_t>(i));
    GameObject* g = target.get();
    if (!g) continue;
    if (Joystick* j = g->get_component<Joystick>(); j && j->pointer_ == pointer) {
      j->held_ = false;
      j->pointer_ = -2;
      j->value_ = {};
    }
    // A click needs the pointer to be let go over the control it pressed; sliding off first, or a
    // cancel, only releases it.
    bool on_it = !cancelled && g->active_in_hierarchy() && over(*g, pos);
    if (Button* b = g->get_component<Button>()) {
      b->pressed_ = false;
      if (on_it && b->enabled()) b->click();  // may destroy the object: nothing after this
    } else if (Toggle* t = g->get_component<Toggle>(); t && on_it && t->enabled() && t->interactable) {
      t->set_is_on(!t->is_on());
    }
  }
}

void UiSystem::early_frame(Scene& s) {
  Input& in = input();
  // Mouse: pointer -1.
  Vec2 mp = in.mouse_position();
  // Press, move and release run in this order, so a button pressed and let go within one frame
  // still clicks.
  if (in.mouse_button_down()) press(s, -1, mp);
  if (in.mouse_button()) move(-1, mp);
  if (in.mouse_button_up()) release(-1, mp, in.mouse_button_canceled());
  // Touches: each by its id; an ended touch is still listed in the frame it ends. A canceled
  // one (focus lost) lets go without clicking what it held.
  for (const Touch& t : in.touches()) {
    if (t.phase == TouchPhase::Began) press(s, t.id, t.position);
    if (!touch_ended(t.phase)) move(t.id, t.position);
    if (touch_ended(t.phase)) release(t.id, t.position, t.phase == TouchPhase::Canceled);
  }
  // A pointer that went away without a release (focus lost, a dropped touch) lets go
  // without a click.
  for (std::size_t i = 0; i < captures_.size();) {
    int p = captures_[i].pointer;
    bool alive = p == -1 ? in.mouse_button()
                         : std::any_of(in.touches().begin(), in.touches().end(),
                                       [&](const Touch& t) { return t.id == p && !touch_ended(t.phase); });
    if (!alive || !captures_[i].target) {
      release(p, {}, true);
      // One release can drop several captures and shift the rest, so the scan starts again. It
      // ends because each release removes at least the entry just checked.
      i = 0;
      continue;
    }
    ++i;
  }
}

// ---- Queries ----

namespace ui {

Canvas* canvas_of(const GameObject& g) { return g.get_component_in_parent<Canvas>(); }

float scale_of(const GameObject& g) {
  Canvas* c = canvas_of(g);
  if (!c) return 1.0f;
  if (c->mode == Canvas::Mode::ScreenSpace) return screen_canvas_scale(*c);
  Rect out;
  if (!to_screen(*c, {0, 0, 100, 100}, out)) return 1.0f;
  // A world canvas's scale comes from projecting a 100-unit square: if it shows 50 pixels high,
  // text is drawn at half its size.
  return out.h / 100.0f;
}

bool screen_rect_of(const GameObject& g, Rect& out) {
  Rect r;
  const Canvas* c = nullptr;
  if (!canvas_rect(g, r, c) || !c) return false;
  return to_screen(*c, r, out);
}

std::vector<Canvas*> canvases(Scene& s) {
  std::vector<Canvas*> out;
  for (Canvas* c : s.find_objects_of_type<Canvas>()) {
    // A canvas inside another canvas belongs to it and is drawn with it.
    GameObject* p = c->game_object().parent();
    if (p && p->get_component_in_parent<Canvas>()) continue;
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sorting_order < b->sorting_order; });
  return out;
}

// Walks canvases and their controls backwards from drawing order, so the first hit is the topmost.
// Only controls are considered: a plain image lying over a button does not block it.
GameObject* pick(Scene& s, Vec2 screen_px) {
  std::vector<Canvas*> cs = canvases(s);
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
    std::vector<GameObject*> controls;
    collect_controls((*it)->game_object(), controls);
    for (auto c = controls.rbegin(); c != controls.rend(); ++c)
      if (over(**c, screen_px)) return *c;
  }
  return nullptr;
}

// True over controls only; a bare panel or label does not count.
bool over_ui(Scene& s, Vec2 screen_px) { return pick(s, screen_px) != nullptr; }

}  // namespace ui

}  // namespace tw
