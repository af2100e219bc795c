#include "scenes/placeholder_scenes.hpp"

#include <string>

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/load_game.hpp"
#include "play/scene_changer.hpp"

namespace {

bool any_input_down() {
  const tw::Input& in = tw::input();
  if (in.mouse_button_down()) return true;
  for (const tw::Touch& t : in.touches())
    if (t.phase == tw::TouchPhase::Began) return true;
  for (int k = static_cast<int>(tw::Key::A); k < static_cast<int>(tw::Key::Count); ++k)
    if (in.key_down(static_cast<tw::Key>(k))) return true;
  return false;
}

bool registered(const std::string& name) {
  tw::Engine* e = tw::Engine::current();
  return e && e->has_scene(name);
}

// A camera, and a full-screen label on a canvas.
PlaceholderScene& build(tw::Scene& s, const std::string& message) {
  s.create_object("Main Camera").add_component<tw::Camera>();
  auto& canvas = s.create_object("Canvas");
  canvas.add_component<tw::Canvas>();
  auto& label_go = s.create_object("Label", &canvas);
  auto& rect = label_go.add_component<tw::RectTransform>();
  rect.anchor_min = {0.1f, 0.1f};
  rect.anchor_max = {0.9f, 0.9f};
  rect.size_delta = {0, 0};
  auto& label = label_go.add_component<tw::Text>();
  label.text = message;
  label.font_size = 32;
  label.color = tw::Color{0.8f, 0.8f, 0.8f, 1};
  auto& p = s.create_object("Placeholder").add_component<PlaceholderScene>();
  p.message = message;
  return p;
}

void build_menu(tw::Scene& s) {
  PlaceholderScene& p = build(s, "Menu: the main menu comes here. Press any key to start the night at home.");
  p.next = scene_names::kBedRoom;
  p.waitForInput = true;
}

void build_the_void(tw::Scene& s) {
  const int night = tw::prefs().get_int(keys::kLevel);
  // The knife's two outcomes: after night 3 it stores the last night and goes home; after
  // night 4 the end sequence and its titles lead back to the menu.
  const bool last = night > 3;
  PlaceholderScene& p =
      build(s, std::string("TheVoid: the end scene with the knife comes here; ") +
                   (last ? "the end sequence follows, then the menu." : "taking the knife leads to the last night."));
  p.next = last ? scene_names::kMenu : scene_names::kBedRoom;
  p.delay = 4.0f;
}

void build_death_tip(tw::Scene& s) {
  const int code = tw::prefs().get_int(keys::kDeathScene);
  PlaceholderScene& p = build(s, "DeathTip: the death picture comes here (kill code " + std::to_string(code) + ").");
  p.next = scene_names::kBedRoom;
}

}  // namespace

void PlaceholderScene::fields(tw::Fields& f) {
  f.add("message", message);
  f.add("next", next);
  f.add("delay", delay);
  f.add("waitForInput", waitForInput);
  f.add("done", done);
  f.op("MoveOn", [this] { MoveOn(); });
}

void PlaceholderScene::start() {
  tw::log(message);
  if (!waitForInput) start_sequence(MoveOnLater());
}

void PlaceholderScene::update() {
  if (waitForInput && !done && any_input_down()) MoveOn();
}

tw::Sequence PlaceholderScene::MoveOnLater() {
  co_await tw::wait_real(delay);
  MoveOn();
}

void PlaceholderScene::MoveOn() {
  if (done) return;
  if (!registered(next)) {
    tw::log_warning("Placeholder " + scene().name() + ": scene \"" + next + "\" is not built yet, staying here");
    return;
  }
  done = true;
  // Stand-in for the knife after night 3, which stores the last night on its way home.
  if (scene().name() == scene_names::kTheVoid && next == scene_names::kBedRoom)
    LoadGame::Save(tw::prefs().get_int(keys::kLevel) + 1);
  // Stand-in for the menu's new game: a first launch starts at night 1.
  if (scene().name() == scene_names::kMenu && !tw::prefs().has_key(keys::kLevel)) {
    tw::log("Menu: no stored night, starting at night 1");
    LoadGame::Save(keys::kFirstNight);
  }
  SceneChanger::ChangeScene(next);
}

void register_placeholder_scenes(tw::Engine& engine) {
  engine.register_scene(scene_names::kMenu, build_menu);
  engine.register_scene(scene_names::kTheVoid, build_the_void);
  engine.register_scene(scene_names::kDeathTip, build_death_tip);
}
