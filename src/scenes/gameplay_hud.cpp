// The night's on-screen controls (the HUD canvas).
//
// Layout on the 1280 x 720 logical screen (a 6-inch phone shows that at about 8.3 px per mm, so
// 9 mm is about 75 px; every touch target here is at least that):
//   left half          the joystick: appears where the finger lands
//   top left           health bar with a heart
//   bottom right       attack button (150 px), the eye button above it (116 px)
//   left of attack     the sprint hold button (a world sprite, hit square 224 px) and its bar
//   centre             the revive offer: countdown and a 300 x 100 px button
#include <algorithm>
#include <string>

#include "content/assets.hpp"
#include "platform/core/input.hpp"
#include "platform/core/time.hpp"
#include "play/movement.hpp"
#include "scenes/gameplay_parts.hpp"
#include "world/look_at.hpp"

namespace night {

namespace {

constexpr float kAttackSize = 150;  // px
constexpr float kEyeSize = 116;
constexpr float kReviveW = 300, kReviveH = 100;
constexpr float kEdge = 36;  // px between the buttons and the screen's edges

// An element anchored to a corner (or the centre) of the canvas, placed by its centre.
tw::RectTransform& place(tw::GameObject& go, tw::Vec2 anchor, tw::Vec2 centre_from_anchor, tw::Vec2 size) {
  auto& r = go.add_component<tw::RectTransform>();
  r.anchor_min = anchor;
  r.anchor_max = anchor;
  r.pivot = {0.5f, 0.5f};
  r.anchored_position = centre_from_anchor;
  r.size_delta = size;
  return r;
}

tw::Image& image(tw::GameObject& go, const char* sprite, tw::Color c = tw::Color::white(), bool hit = false) {
  auto& img = go.add_component<tw::Image>();
  img.sprite = tw::content::sprite(sprite);
  img.color = c;
  img.raycast_target = hit;
  return img;
}

// A bar: frame, and a fill image filled from the left.
tw::Image& bar(tw::Scene& s, tw::GameObject& parent, const char* name, tw::Vec2 anchor, tw::Vec2 centre,
               tw::Color fill) {
  tw::GameObject& frame = s.create_object(name, &parent);
  place(frame, anchor, centre, {200, 28});
  image(frame, "bar_frame");
  tw::GameObject& f = s.create_object(std::string(name) + "Fill", &frame);
  auto& r = f.add_component<tw::RectTransform>();
  r.anchor_min = {0, 0};
  r.anchor_max = {1, 1};
  r.size_delta = {-8, -8};
  tw::Image& img = image(f, "bar_fill", fill);
  img.fill_method = tw::FillMethod::Horizontal;
  img.fill_origin = 0;
  return img;
}

}  // namespace

Hud build_hud(tw::Scene& s) {
  Hud h;
  tw::GameObject& canvasGo = s.create_object("HUD");
  canvasGo.add_component<tw::Canvas>().sorting_order = 10;

  // Joystick: the whole left half; a faint base in the corner says where to put a thumb.
  tw::GameObject& stick = s.create_object("Joystick", &canvasGo);
  auto& sr = stick.add_component<tw::RectTransform>();
  sr.anchor_min = {0, 0};
  sr.anchor_max = {0.5f, 1};
  sr.size_delta = {0, 0};
  h.joystick = &stick.add_component<tw::Joystick>();
  h.joystick->radius_px = 90;
  tw::GameObject& hint = s.create_object("JoystickHint", &stick);
  place(hint, {0, 0}, {170, 170}, {180, 180});
  image(hint, "joystick_base", tw::Color{1, 1, 1, 0.35f});

  // Attack, bottom right.
  tw::GameObject& attack = s.create_object("AttackButton", &canvasGo);
  place(attack, {1, 0}, {-(kEdge + kAttackSize / 2), kEdge + kAttackSize / 2}, {kAttackSize, kAttackSize});
  image(attack, "hud_attack", tw::Color::white(), true);
  h.attack = &attack.add_component<tw::Button>();

  // Eye, above the attack button. The button's own picture is the dim empty slot; the icon on
  // top is what the eye hides while it recharges.
  tw::GameObject& eye = s.create_object("EyeButton", &canvasGo);
  place(eye, {1, 0}, {-(kEdge + kAttackSize / 2), kEdge + kAttackSize + 40 + kEyeSize / 2}, {kEyeSize, kEyeSize});
  image(eye, "hud_eye_pressed", tw::Color{0.45f, 0.45f, 0.5f, 0.6f}, true);
  h.eye = &eye.add_component<tw::Button>();
  tw::GameObject& icon = s.create_object("EyeIcon", &eye);
  auto& ir = icon.add_component<tw::RectTransform>();
  ir.anchor_min = {0, 0};
  ir.anchor_max = {1, 1};
  ir.size_delta = {0, 0};
  image(icon, "hud_eye");
  h.eyeIcon = &icon;

  // Health, top left.
  tw::GameObject& heart = s.create_object("HealthHeart", &canvasGo);
  place(heart, {0, 1}, {kEdge + 20, -(kEdge + 14)}, {40, 40});
  image(heart, "hud_heart");
  h.healthFill =
      &bar(s, canvasGo, "HealthBar", {0, 1}, {kEdge + 150, -(kEdge + 14)}, tw::Color{0.75f, 0.16f, 0.14f, 1});

  // Sprint bar over the sprint button (the button itself is a world sprite, see the scene).
  h.sprintFill = &bar(s, canvasGo, "SprintBar", {0, 0}, {kSprintButtonScreenX, 720 - kSprintButtonScreenY + 96},
                      tw::Color{0.55f, 0.7f, 0.85f, 1});

  // The revive offer, hidden by the revive manager until a death.
  tw::GameObject& count = s.create_object("ReviveCountdown", &canvasGo);
  place(count, {0.5f, 0.5f}, {0, 90}, {300, 120});
  h.countdown = &count.add_component<tw::Text>();
  h.countdown->font_size = 96;
  h.countdown->color = tw::Color{0.85f, 0.82f, 0.78f, 1};
  tw::GameObject& revive = s.create_object("ReviveButton", &canvasGo);
  place(revive, {0.5f, 0.5f}, {0, -60}, {kReviveW, kReviveH});
  image(revive, "revive_button", tw::Color::white(), true);
  h.revive = &revive.add_component<tw::Button>();
  tw::GameObject& label = s.create_object("ReviveButtonText", &revive);
  auto& lr = label.add_component<tw::RectTransform>();
  lr.anchor_min = {0.2f, 0};  // clear of the heart on the button's left
  lr.anchor_max = {1, 1};
  lr.size_delta = {0, 0};
  h.reviveText = &label.add_component<tw::Text>();
  h.reviveText->text = "Revive (Enter)";
  h.reviveText->font_size = 34;
  return h;
}

}  // namespace night
