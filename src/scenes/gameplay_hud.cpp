// The night's on-screen controls (the HUD canvas).
//
// Layout on the 1280 x 720 logical screen (a 6-inch phone shows that at about 8.3 px per mm, so
// 9 mm is about 75 px; every touch target here is at least that):
//   left half          the joystick: appears where the finger lands
//   top left           health bar with a heart; under it the totems left ("3 / 5") and, for
//                      the first seconds, the night's weekday
//   bottom right       attack button (150 px), the eye button above it (116 px)
//   left of attack     the sprint hold button (a world sprite, hit square 224 px) and its bar
//   centre             the revive offer: countdown and a 300 x 100 px button
//   bottom centre      the first night's hint lines, one per control, gone after first use
//   screen edge        a short mark towards the dog that bit
#include <algorithm>
#include <string>

#include "content/assets.hpp"
#include "platform/core/input.hpp"
#include "platform/core/time.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/night_hud.hpp"
#include "play/sprint.hpp"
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

tw::Text& label(tw::Scene& s, tw::GameObject& parent, const char* name, tw::Vec2 anchor, tw::Vec2 centre, tw::Vec2 size,
                float font, tw::TextAlign align = tw::TextAlign::MiddleCenter) {
  tw::GameObject& go = s.create_object(name, &parent);
  place(go, anchor, centre, size);
  auto& t = go.add_component<tw::Text>();
  t.font_size = font;
  t.alignment = align;
  t.color = tw::Color{0.88f, 0.86f, 0.8f, 1};
  t.rich_text = false;
  return t;
}

// A key's name under a button, shown while a keyboard is in use.
tw::Text& key_hint(tw::Scene& s, tw::GameObject& canvas, const char* name, tw::Vec2 anchor, tw::Vec2 centre) {
  tw::Text& t = label(s, canvas, name, anchor, centre, {120, 26}, 20);
  t.color = tw::Color{0.8f, 0.82f, 0.86f, 0.85f};
  return t;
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
  h.joystick->drawn = false;  // the ring below is the one joystick: it moves to the finger
  tw::GameObject& hint = s.create_object("JoystickHint", &stick);
  h.stickRing = &place(hint, {0, 0}, {170, 170}, {180, 180});
  image(hint, "joystick_base", tw::Color{1, 1, 1, 0.35f});
  tw::GameObject& knob = s.create_object("JoystickKnob", &hint);
  h.stickKnob = &place(knob, {0.5f, 0.5f}, {0, 0}, {72, 72});
  image(knob, "joystick_knob", tw::Color{1, 1, 1, 0.5f});
  knob.set_active(false);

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
  // Under the icon: the eye filling back in, clockwise from the top, while it recharges.
  tw::GameObject& fill = s.create_object("EyeFill", &eye);
  auto& fr = fill.add_component<tw::RectTransform>();
  fr.anchor_min = {0, 0};
  fr.anchor_max = {1, 1};
  fr.size_delta = {0, 0};
  h.eyeFill = &image(fill, "hud_eye", tw::Color{0.75f, 0.78f, 0.85f, 0.7f});
  h.eyeFill->fill_method = tw::FillMethod::Radial360;
  h.eyeFill->fill_origin = 0;
  h.eyeFill->fill_clockwise = true;
  tw::GameObject& icon = s.create_object("EyeIcon", &eye);
  auto& ir = icon.add_component<tw::RectTransform>();
  ir.anchor_min = {0, 0};
  ir.anchor_max = {1, 1};
  ir.size_delta = {0, 0};
  image(icon, "hud_eye");
  h.eyeIcon = &icon;
  h.eyeTime = &label(s, eye, "EyeTime", {0.5f, 0}, {0, 18}, {80, 28}, 22);
  h.eyeTime->bold = true;

  // Health, top left.
  tw::GameObject& heart = s.create_object("HealthHeart", &canvasGo);
  place(heart, {0, 1}, {kEdge + 20, -(kEdge + 14)}, {40, 40});
  image(heart, "hud_heart");
  h.healthFill =
      &bar(s, canvasGo, "HealthBar", {0, 1}, {kEdge + 150, -(kEdge + 14)}, tw::Color{0.75f, 0.16f, 0.14f, 1});

  // Totems left, under the health bar.
  tw::GameObject& totem = s.create_object("TotemIcon", &canvasGo);
  place(totem, {0, 1}, {kEdge + 20, -(kEdge + 62)}, {28, 44});
  image(totem, "totem_intact").preserve_aspect = true;
  h.totemCount =
      &label(s, canvasGo, "TotemCount", {0, 1}, {kEdge + 100, -(kEdge + 62)}, {120, 40}, 28, tw::TextAlign::MiddleLeft);
  h.weekday = &label(s, canvasGo, "NightWeekday", {0, 1}, {kEdge + 110, -(kEdge + 112)}, {220, 40}, 30,
                     tw::TextAlign::MiddleLeft);
  h.weekday->italic = true;

  // Key names under the buttons.
  h.keyAttack = &key_hint(s, canvasGo, "KeyAttack", {1, 0}, {-(kEdge + kAttackSize / 2), kEdge - 14});
  h.keyEye = &key_hint(s, canvasGo, "KeyEye", {1, 0}, {-(kEdge + kAttackSize / 2), kEdge + kAttackSize + 26});
  h.keySprint = &key_hint(s, canvasGo, "KeySprint", {0, 0}, {kSprintButtonScreenX, 720 - kSprintButtonScreenY - 76});
  // The player's own keys (the settings' bindings), as they stand when the night starts.
  auto key = [](NightAction a) {
    const std::string n = tw::key_name(settings().values().keys[static_cast<std::size_t>(a)]);
    return n == "LeftShift" ? std::string("Shift") : n;
  };
  h.keyAttack->text = key(NightAction::Attack);
  h.keyEye->text = key(NightAction::Eye);
  h.keySprint->text = key(NightAction::Sprint);

  // The first night's hints, one line each, above the bottom edge.
  const std::string walk = key(NightAction::WalkUp) + " " + key(NightAction::WalkLeft) + " " +
                           key(NightAction::WalkDown) + " " + key(NightAction::WalkRight);
  const std::string lines[] = {walk + ", or drag on the left: walk", key(NightAction::Attack) + " or the axe: strike",
                               key(NightAction::Eye) + " or the eye: the way to the nearest totem",
                               "hold " + key(NightAction::Sprint) + " or >>: run while the bar lasts"};
  tw::Text** slots[] = {&h.hintMove, &h.hintAttack, &h.hintEye, &h.hintSprint};
  for (int k = 0; k < 4; ++k) {
    *slots[k] = &label(s, canvasGo, ("Hint" + std::to_string(k)).c_str(), {0.5f, 0},
                       {-120, 40 + 30.0f * static_cast<float>(3 - k)}, {640, 28}, 22);
    (*slots[k])->text = lines[k];
    (*slots[k])->color = tw::Color{0.85f, 0.86f, 0.9f, 1};
  }

  // The bite mark, placed at the screen's edge when a bite lands.
  tw::GameObject& mark = s.create_object("BiteMark", &canvasGo);
  h.biteMark = &place(mark, {0.5f, 0.5f}, {0, 0}, {44, 44});
  image(mark, "hud_bite_mark");
  mark.set_active(false);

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

void wire_hud(tw::Scene& s, const Hud& h, movement& player, LookAt& eye, TouchButton& sprint) {
  tw::GameObject& hud = *s.find("HUD");

  auto& count = hud.add_component<TotemCounter>();
  count.player = &player;
  count.label = h.totemCount;

  auto& recharge = hud.add_component<EyeRecharge>();
  recharge.eye = &eye;
  recharge.fill = h.eyeFill;
  recharge.label = h.eyeTime;

  auto& dead = h.healthFill->game_object().add_component<HealthWhileDead>();
  dead.player = &player;
  dead.img = h.healthFill;

  auto& title = hud.add_component<NightTitle>();
  title.label = h.weekday;
  title.days = {"Monday", "Tuesday", "Wednesday", "Thursday"};

  auto& bite = hud.add_component<HitFeedback>();
  bite.player = &player;
  bite.sprite = player.spriteR;
  bite.mark = h.biteMark;
  bite.markImage = h.biteMark->game_object().get_component<tw::Image>();

  auto& keys = hud.add_component<KeyboardHints>();
  for (tw::Text* t : {h.keyAttack, h.keyEye, h.keySprint}) keys.labels.emplace_back(&t->game_object());

  auto& first = hud.add_component<FirstUseHints>();
  first.stick = h.joystick;
  first.hints.push_back(
      {.label = h.hintMove, .keys = {tw::Key::W, tw::Key::A, tw::Key::S, tw::Key::D}, .joystick = true});
  first.hints.push_back({.label = h.hintAttack, .keys = {tw::Key::Space}, .button = h.attack});
  first.hints.push_back({.label = h.hintEye, .keys = {tw::Key::E}, .button = h.eye});
  first.hints.push_back({.label = h.hintSprint, .keys = {tw::Key::LeftShift}, .hold = &sprint});

  auto& ring = hud.add_component<JoystickRing>();
  ring.stick = h.joystick;
  ring.ring = h.stickRing;
  ring.knob = h.stickKnob;
}

}  // namespace night
