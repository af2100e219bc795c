/*
 * Logs a message when its scene starts, then goes to the next named scene, either after a
 * real-time delay or on fresh input. Both routes end in MoveOn, which checks that the target is
 * registered and sets `done` so that the change is asked for only once.
 */
#include "scenes/placeholder_scenes.hpp"

#include <string>

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/scene_changer.hpp"

namespace {

bool any_input_down() {
  const tw::Input& in = tw::input();
  if (in.mouse_button_down()) return true;
  for (const tw::Touch& t : in.touches())
    if (t.phase == tw::TouchPhase::Began) return true;
  // Keys whose codes come before A in the enum do not count as input here.
  for (int k = static_cast<int>(tw::Key::A); k < static_cast<int>(tw::Key::Count); ++k)
    if (in.key_down(static_cast<tw::Key>(k))) return true;
  return false;
}

bool registered(const std::string& name) {
  tw::Engine* e = tw::Engine::current();
  return e && e->has_scene(name);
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
  // `done` stays false on this path, so a later press tries again; the delayed route runs once and
  // does not retry.
  if (!registered(next)) {
    tw::log_warning("Placeholder " + scene().name() + ": scene \"" + next + "\" is not built yet, staying here");
    return;
  }
  done = true;
  SceneChanger::ChangeScene(next);
}

void register_placeholder_scenes(tw::Engine& engine) {
  // Every scene of the game is built now: nothing stands in.
  (void)engine;
}
