/*
 * Assembles small groups of objects that several scenes need, and wires their components to one
 * another at build time. The options panel is the largest: its button and toggles call one Options
 * component, which holds the animators, and PanelSlide components are given the same animators
 * together with the positions, sprites or captions for the two states. The shadow and puddle
 * builders attach children to an object and point their components back at it. The pointers handed
 * out refer to objects that live in the scene, so they are for wiring and not for deleting.
 */
#include "scenes/effects_kit.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "common/keys.hpp"
#include "content/assets.hpp"
#include "platform/anim/animator.hpp"

namespace fx {

namespace {

const tw::Color kLabel{0.87f, 0.84f, 0.76f, 1};
constexpr tw::Vec2 kPanelSize{380, 190};
constexpr float kSlideTime = 0.45f;  // under the cooldown (0.6 s): the toggles come up on a still panel

// "Shown" and "Hidden", switched by the triggers "Show" and "Hide" that Options fires.
tw::AnimatorControllerRef show_hide(bool start_shown) {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = start_shown ? "options_button" : "options_panel";
  c->params = {{"Show", tw::AnimParamType::Trigger}, {"Hide", tw::AnimParamType::Trigger}};
  tw::AnimState shown, hidden;
  shown.name = "Shown";
  hidden.name = "Hidden";
  c->states = start_shown ? std::vector<tw::AnimState>{shown, hidden} : std::vector<tw::AnimState>{hidden, shown};
  // Each trigger leads out of the opposite state only, so "Show" has no transition to take while
  // the state is already "Shown".
  c->transitions = {{"Hidden", "Shown", {{"Show", tw::AnimConditionMode::If}}},
                    {"Shown", "Hidden", {{"Hide", tw::AnimConditionMode::If}}}};
  return c;
}

tw::Animator& animator(tw::GameObject& go, bool start_shown) {
  auto& a = go.add_component<tw::Animator>();
  a.controller = show_hide(start_shown);
  a.unscaled_time = true;  // the panel works during the revive's freeze too
  return a;
}

// Puts both anchors on one point, which makes `size` the full size and `at` an offset from that
// point. A rectangle that should stretch with its parent needs separate anchors instead, as the
// labels here have.
tw::RectTransform& place(tw::GameObject& go, tw::Vec2 anchor, tw::Vec2 at, tw::Vec2 size) {
  auto& r = go.add_component<tw::RectTransform>();
  r.anchor_min = r.anchor_max = anchor;
  r.anchored_position = at;
  r.size_delta = size;
  return r;
}

tw::Image& image(tw::GameObject& go, const char* sprite, bool hit) {
  auto& img = go.add_component<tw::Image>();
  img.sprite = tw::content::sprite(sprite);
  img.raycast_target = hit;
  return img;
}

tw::Text& text(tw::Scene& s, tw::GameObject& parent, const char* name, const std::string& t, float size,
               tw::TextAlign align) {
  tw::GameObject& go = s.create_object(name, &parent);
  auto& r = go.add_component<tw::RectTransform>();
  r.anchor_min = {0, 0};
  r.anchor_max = {1, 1};
  r.size_delta = {0, 0};
  auto& l = go.add_component<tw::Text>();
  l.text = t;
  l.font_size = size;
  l.color = kLabel;
  l.alignment = align;
  l.rich_text = false;
  return l;
}

tw::Toggle& toggle(tw::Scene& s, tw::GameObject& panel, const char* name, const char* caption, float y) {
  tw::GameObject& go = s.create_object(name, &panel);
  // A row is 340 by 60 units. With the panel's rows at 38 and -38 they cover 8 to 68 and -68 to
  // -8, which leaves a gap of 16 and stays inside the panel's half height of 95.
  place(go, {0.5f, 0.5f}, {0, y}, {kPanelSize.x - 40, 60});
  // An invisible hit area over the whole row: box, check and label.
  go.add_component<tw::Image>().color = tw::Color{0, 0, 0, 0};
  auto& t = go.add_component<tw::Toggle>();
  tw::GameObject& boxGo = s.create_object("Box", &go);
  // The box's centre lies 26 units in from the row's left edge, so it covers 9 to 43.
  place(boxGo, {0, 0.5f}, {26, 0}, {34, 34});
  image(boxGo, "toggle_box", false);
  tw::GameObject& check = s.create_object("Check", &boxGo);
  place(check, {0.5f, 0.5f}, {0, 0}, {34, 34});
  image(check, "toggle_check", false);
  t.checkmark = &check;
  tw::GameObject& labelGo = s.create_object("Label", &go);
  auto& lr = labelGo.add_component<tw::RectTransform>();
  lr.anchor_min = {0, 0};
  lr.anchor_max = {1, 1};
  // Stretched over the row, then made 64 units narrower and moved right by half of that: the left
  // edge lands at 64, clear of the box, and the right edge stays on the row's own.
  lr.anchored_position = {32, 0};
  lr.size_delta = {-64, 0};
  auto& l = labelGo.add_component<tw::Text>();
  l.text = caption;
  l.font_size = 24;
  l.color = kLabel;
  l.alignment = tw::TextAlign::MiddleLeft;
  l.rich_text = false;
  go.set_active(false);  // shown by the panel
  return t;
}

}  // namespace

void add_ground_layer() {
  std::vector<std::string> layers = tw::sorting_layers();
  // A second call changes nothing, so several builders may ask for the layer without adding it
  // twice.
  if (std::find(layers.begin(), layers.end(), "ground") != layers.end()) return;
  auto at = std::find(layers.begin(), layers.end(), "background");
  // The new layer goes directly after "background", or first when there is no such layer:
  // {"background", "Default"} becomes {"background", "ground", "Default"}. The edit is made on a
  // copy and takes effect only when the list is set again below.
  layers.insert(at == layers.end() ? layers.begin() : at + 1, "ground");
  tw::set_sorting_layers(layers);
}

shadow_generator& give_shadow(tw::GameObject& go, const ShadowLook& look) {
  auto& gen = go.add_component<shadow_generator>();
  gen.animated = look.animated;
  gen.FlipY = look.flipY;
  gen.offset = look.offset;
  gen.color = look.tint;
  // The look is filled in before this call so that the shadow is created with it. The squash has
  // to wait until afterwards, as it scales the child that the call makes; if no child of that name
  // is found, the scaling is skipped.
  gen.CreateShadow();
  if (tw::GameObject* sh = go.find_child(gen.GOName)) sh->transform().set_local_scale({1, look.squash, 1});
  return gen;
}

void give_ground_shadow(tw::Scene& s, tw::GameObject& flier, tw::Vec2 offset, float scale) {
  tw::GameObject& sh = s.create_object("shadow", &flier);
  sh.transform().set_local_scale({scale, scale, 1});
  auto& r = sh.add_component<tw::SpriteRenderer>();
  r.sorting_layer = "ground";
  r.sorting_order = -1;
  tw::Color tint = kShadowTint;
  // The shared tint is copied before it is thinned, which brings its alpha from 0.55 to about
  // 0.385 here and leaves the other shadows alone.
  tint.a *= 0.7f;  // far below, softer
  r.color = tint;
  // The flier's renderer is looked up during this call, so it should be added and given its sprite
  // first. Without one the shadow starts with no sprite.
  if (auto* src = flier.get_component<tw::SpriteRenderer>()) r.sprite = src->sprite;
  auto& copy = sh.add_component<copySpriteAnimation>();
  copy.spriteRToCopy = flier.get_component<tw::SpriteRenderer>();
  auto& follow = sh.add_component<shadow>();
  follow.ParentT = &flier;
  follow.offset = offset;
}

OptionsUi build_options(tw::Scene& s, tw::GameObject& canvas, tw::Button* button,
                        const std::vector<tw::Button*>& others, const OptionsPlace& at) {
  OptionsUi ui;
  tw::Animator* btnAnim = nullptr;
  if (!button) {
    tw::GameObject& go = s.create_object("OptionsButton", &canvas);
    place(go, at.anchor, at.buttonPos, {76, 76});
    tw::Image& img = image(go, "options_gear", true);
    button = &go.add_component<tw::Button>();
    btnAnim = &animator(go, true);
    auto& look = go.add_component<PanelSlide>();
    look.anim = btnAnim;
    look.image = &img;
    look.shownSprite = tw::content::sprite("options_gear");
    look.hiddenSprite = tw::content::sprite("options_close");
    look.rect = go.get_component<tw::RectTransform>();
    // Equal positions keep the gear where it is while the panel moves; only its sprite changes
    // between the two states.
    look.shownPos = look.hiddenPos = at.buttonPos;
    look.duration = kSlideTime;
  } else {
    // The scene's own button keeps its place; its caption says how to go back.
    tw::GameObject& go = button->game_object();
    btnAnim = &animator(go, true);
    tw::GameObject* labelGo = go.find_child("Label");
    // The caption swap needs a child "Label" with a Text. Without it the button still gets its
    // animator and works, but has no PanelSlide. The present caption is stored as the one to
    // return to, so the scene must set it before calling.
    if (auto* l = labelGo ? labelGo->get_component<tw::Text>() : nullptr) {
      auto& look = go.add_component<PanelSlide>();
      look.anim = btnAnim;
      look.label = l;
      look.shownText = l->text;
      look.hiddenText = "Back";
      look.duration = kSlideTime;
    }
  }
  ui.button = button;

  tw::GameObject& panel = s.create_object("OptionsPanel", &canvas);
  // The panel begins off screen. With the default place its centre is 260 units right of the
  // canvas's edge and its half width is 190, so its left edge is 70 units outside; when shown, its
  // right edge stops 40 units inside.
  auto& pr = place(panel, at.anchor, at.hiddenPos, kPanelSize);
  image(panel, "options_panel", false);
  tw::Animator& panelAnim = animator(panel, false);
  auto& slide = panel.add_component<PanelSlide>();
  slide.anim = &panelAnim;
  slide.rect = &pr;
  slide.hiddenPos = at.hiddenPos;
  slide.shownPos = at.shownPos;
  slide.duration = kSlideTime;
  ui.panel = &panel;
  ui.fpsToggle = &toggle(s, panel, "FpsToggle", "Frame rate  (F)", 38);
  ui.graphicsToggle = &toggle(s, panel, "GraphicsToggle", "Graphics effects  (G)", -38);

  tw::GameObject& manager = s.create_object("OptionsManager");
  auto& o = manager.add_component<Options>();
  o.btnAnim = btnAnim;
  o.panelAnim = &panelAnim;
  for (tw::Button* b : others)
    if (b) o.btnToDisable.emplace_back(b);
  o.btnToShow = {ui.fpsToggle, ui.graphicsToggle};
  manager.add_component<OptionsKeys>().options = &o;
  // The toggles read on while the counter shows and while the effects are on.
  for (auto [t, key] : {std::pair{ui.fpsToggle, keys::kFps}, std::pair{ui.graphicsToggle, keys::kPFx}}) {
    auto& look = manager.add_component<PrefToggleLook>();
    look.toggle = t;
    look.key = key;
  }
  ui.options = &o;

  // The listeners outlive this function, so they capture the reference by value and test it on
  // each call: once it is empty, a click does nothing.
  tw::Ref<Options> ref = &o;
  button->add_listener([ref] {
    if (ref) ref->OptionsReact();
  });
  ui.fpsToggle->add_listener([ref](bool v) {
    if (ref) ref->ToggleFps(v);
  });
  ui.graphicsToggle->add_listener([ref](bool v) {
    if (ref) ref->ToggleGraphics(v);
  });
  return ui;
}

tw::Text& build_fps_counter(tw::Scene& s, tw::GameObject& canvas) {
  tw::GameObject& go = s.create_object("FpsCounter", &canvas);
  // Measured from the top-right corner, the label covers 280 to 120 units to the left. The default
  // gear button covers 94 to 18, so the two stay apart.
  place(go, {1, 1}, {-200, -30}, {160, 30});
  tw::Text& t = text(s, go, "Text", "", 18, tw::TextAlign::MiddleRight);
  t.color = tw::Color{0.7f, 0.74f, 0.8f, 0.9f};
  go.add_component<show_fps>().fpsText = &t;
  return t;
}

Puddle build_puddle(tw::Scene& s, tw::GameObject* parent, tw::Vec2 at, const char* layer, int order,
                    const std::vector<std::string>& hidden) {
  Puddle p;
  tw::GameObject& go = s.create_object("Puddle", parent);
  go.transform().set_position({at.x, at.y, 0});
  auto& r = go.add_component<tw::SpriteRenderer>();
  r.sprite = tw::content::sprite("puddle");
  r.sorting_layer = layer;
  r.sorting_order = order;
  // The reflection is lit already where it was filmed (each sprite by the light at its feet);
  // lit again here it would be darkened twice. Drawn plainly (effects off) the switch lights it.
  r.lit = false;
  tw::GameObject& rimGo = s.create_object("rim", &go);
  auto& rim = rimGo.add_component<tw::SpriteRenderer>();
  rim.sprite = tw::content::sprite("puddle_rim");
  rim.sorting_layer = layer;
  // One order above the water on the same layer, so the rim covers the edge of the reflection.
  // Callers should keep `order` + 1 free for it.
  rim.sorting_order = order + 1;

  tw::GameObject& camGo = s.create_object("ReflectionCamera", &go);
  auto& cam = camGo.add_component<tw::Camera>();
  cam.background = tw::Color{0.13f, 0.16f, 0.25f, 1};  // the night sky's glow: the puddle's sheen
  cam.hidden_layers = hidden;
  cam.depth = 100;  // never the main camera, even before it films into its texture

  auto& w = go.add_component<WaterReflection>();
  w.spriteRenderer = &r;
  w.camera = &cam;
  w.waterShader = tw::MaterialEffect::Water;
  w.color = tw::Color{0.75f, 0.85f, 1.0f, 0.92f};
  // The band above the puddle, twice its height, from a little inside its top edge (the edge fades
  // out): trunks and whoever walks past.
  w.verticalSqueezeRatio = 2;
  w.verticalCameraOffset = -0.5f;
  w.turbulencesStrength = 0.35f;
  go.add_component<PuddleEdge>().water = &w;
  p.water = &w;
  p.sprite = &r;
  p.camera = &camGo;
  return p;
}

}  // namespace fx
