#pragma once
// On-screen controls: canvases, rect transforms, images with fills, labels, buttons, toggles
// and the dynamic joystick. Pointer events (mouse and every touch) are handled once per frame
// before the fixed steps and updates.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/sprite.hpp"

namespace tw {

class Camera;

class Canvas : public Component {
  TW_COMPONENT(Canvas)
 public:
  enum class Mode { ScreenSpace, WorldSpace };
  Mode mode = Mode::ScreenSpace;
  Ref<Camera> render_camera;             // world-space canvases
  Vec2 reference_resolution{1280, 720};  // screen-space layout is scaled from this
  int sorting_order = 0;
  void fields(Fields& f) override;
};

// Placement of a UI element inside its parent's rectangle (screen pixels, y up inside the
// canvas like the usual UI convention; the root is the canvas's reference rectangle).
class RectTransform : public Component {
  TW_COMPONENT(RectTransform)
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position;
  Vec2 size_delta{100, 100};
  // The rectangle in logical screen pixels (x, y top-left, y down) as last laid out.
  Rect screen_rect() const;
  // Rectangle size in canvas units.
  Vec2 rect_size() const;
  void fields(Fields& f) override;
};

enum class FillMethod { Simple, Horizontal, Vertical, Radial360 };

class Image : public Component {
  TW_COMPONENT(Image)
 public:
  SpriteRef sprite;  // null: a plain rectangle of the colour
  Color color = Color::white();
  FillMethod fill_method = FillMethod::Simple;
  float fill_amount = 1.0f;
  bool fill_clockwise = true;
  int fill_origin = 0;  // radial: 0 top, 1 right, 2 bottom, 3 left; linear: 0 left/bottom
  bool raycast_target = true;
  bool preserve_aspect = false;
  void fields(Fields& f) override;
};

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A label; rich_text enables <b>, <i>, <color=...>, <size=...> tags.
class Text : public Component {
  TW_COMPONENT(Text)
 public:
  std::string text;
  float font_size = 28;
  Color color = Color::white();
  TextAlign alignment = TextAlign::MiddleCenter;
  bool rich_text = true;
  bool word_wrap = true;
  bool bold = false;
  bool italic = false;
  float line_spacing = 1.0f;
  void fields(Fields& f) override;
};

class Button : public Component {
  TW_COMPONENT(Button)
 public:
  bool interactable = true;
  Color normal_color = Color::white();
  Color pressed_color{0.75f, 0.75f, 0.75f, 1};
  Color disabled_color{0.5f, 0.5f, 0.5f, 0.5f};
  void add_listener(std::function<void()> fn) { on_click_.push_back(std::move(fn)); }
  void remove_all_listeners() { on_click_.clear(); }
  // Runs the click handlers (also what the console's `click` does). Does nothing when not
  // interactable.
  void click();
  bool pressed() const { return pressed_; }
  void awake() override;
  void fields(Fields& f) override;

  bool pressed_ = false;  // internal: a pointer went down on it and is still held

 private:
  std::vector<std::function<void()>> on_click_;
};

class Toggle : public Component {
  TW_COMPONENT(Toggle)
 public:
  bool interactable = true;
  void add_listener(std::function<void(bool)> fn) { on_value_changed_.push_back(std::move(fn)); }
  bool is_on() const { return is_on_; }
  void set_is_on(bool v);  // runs the handlers when it changes
  void set_is_on_without_notify(bool v) { is_on_ = v; }
  Ref<GameObject> checkmark;  // shown while on
  void awake() override;
  void fields(Fields& f) override;

 private:
  bool is_on_ = false;
  std::vector<std::function<void(bool)>> on_value_changed_;
};

// A joystick that appears where a finger (or the mouse) lands inside its object's rectangle and
// reports how far it is pushed, -1..1 per axis. An injected value (console, autoplayer) wins.
class Joystick : public Component {
  TW_COMPONENT(Joystick)
 public:
  float handle_range = 1.0f;
  float dead_zone = 0.0f;
  float radius_px = 90.0f;  // pixels from centre to full push
  bool drawn = true;        // false: the renderer draws no ring (the scene shows its own)
  float horizontal() const;
  float vertical() const;
  Vec2 direction() const { return {horizontal(), vertical()}; }
  bool active() const { return pointer_ >= -1 && held_; }
  Vec2 center_px() const { return center_; }
  void awake() override;
  void on_disable() override;
  void fields(Fields& f) override;

  // internal, driven by the UI system
  bool held_ = false;
  int pointer_ = -2;  // -1 the mouse, else a touch id
  Vec2 center_, value_;
};

// Pointer events for the scene's controls, once per frame before the fixed steps: the mouse
// and every touch, each captured by what it went down on (a button held by one finger while
// another steers the joystick). Made by the first control that wakes in the scene.
class UiSystem : public SceneSystem {
 public:
  explicit UiSystem(Scene& s);
  void early_frame(Scene& s) override;
  int order() const override { return -100; }

 private:
  struct Capture {
    int pointer = 0;  // -1 the mouse, else a touch id
    Ref<GameObject> target;
  };
  void press(Scene& s, int pointer, Vec2 pos);
  void move(int pointer, Vec2 pos);
  void release(int pointer, Vec2 pos, bool cancelled);
  std::vector<Capture> captures_;
};

namespace ui {
// The canvas an element belongs to (the nearest one above or on it), or nullptr.
Canvas* canvas_of(const GameObject& g);
// Logical screen pixels per canvas unit for an element (font sizes scale by it).
float scale_of(const GameObject& g);
// The element's rectangle in logical screen pixels (x, y top-left, y down); false when it is
// not under a canvas.
bool screen_rect_of(const GameObject& g, Rect& out);
// Canvases of the scene in drawing order (sorting order, then scene order), active only.
std::vector<Canvas*> canvases(Scene& s);
// The top-most interactive element under a screen point, or nullptr.
GameObject* pick(Scene& s, Vec2 screen_px);
// True when a pointer at this screen point would land on a UI element (the game ignores
// such touches for steering).
bool over_ui(Scene& s, Vec2 screen_px);
}  // namespace ui

}  // namespace tw
