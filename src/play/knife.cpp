/*
 * Turns the first touch of the knife into one of two endings, chosen by the night that awake read
 * from the store. Through night 3 it changes the scene and saves the following night. From night 4
 * on it hands its position and object to the player's movement component, which plays the ending
 * from there.
 */
#include "play/knife.hpp"

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"
#include "play/load_game.hpp"
#include "play/movement.hpp"
#include "play/scene_changer.hpp"

void Knife::awake() {
  glitchScr = game_object().child(0);
  circleCol = get_component<tw::CircleCollider2D>();
  currentLevel = tw::prefs().get_int(keys::kLevel, 0);
  if (circleCol && !circleCol->is_trigger()) circleCol->set_trigger(true);
}

// Any collider takes it: the void holds nothing but the player.
void Knife::on_trigger_enter(tw::Collider2D&) {
  // Both endings set entered before anything else, so a second contact cannot advance the night
  // twice.
  if (!circleCol || !circleCol->enabled() || entered) return;
  if (currentLevel <= 3) lev3Glitch();
  else lev4End();
}

void Knife::lev3Glitch() {
  entered = true;
  if (glitchScr) {
    glitchScr->set_active(true);
    glitchScr->transform().set_local_scale({1.5f, 1.5f, 1});
  }
  SceneChanger::ChangeScene(scene_names::kBedRoom);
  currentLevel += 1;
  LoadGame::Save(currentLevel);  // night 4 is next
}

void Knife::lev4End() {
  entered = true;
  if (tw::GameObject* player = scene().find("Player")) {
    // movement walks to a point offset by (1, 1) from this position and hides this object one
    // second after arriving.
    if (auto* m = player->get_component<movement>()) m->SetStateEnd(transform().position().xy(), &game_object());
  } else {
    tw::log_warning("Knife: no object \"Player\" in scene " + scene().name());
  }
  tw::log("end");
}

void Knife::ChangeScene(const std::string& scene) { SceneChanger::ChangeScene(scene); }

void Knife::fields(tw::Fields& f) {
  f.add("currentLevel", currentLevel);
  f.add("circleCol", circleCol);
  f.add("glitchScr", glitchScr);
  f.add("entered", entered);
  f.op("ChangeScene", {tw::param_string("scene")}, [this](const tw::OpArgs& a) { ChangeScene(a.get_string(0)); });
}
