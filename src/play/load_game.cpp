/*
 * Prepares the menu from the stored night and writes that night back for the rest of the game.
 * start runs LoadMenu first, then sets the frame rate and marks the game as started. Save is
 * static, so the knife and the player's movement store progress through it without a menu in their
 * scene.
 */
#include "play/load_game.hpp"

#include <string>

#include "common/keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/time.hpp"
#include "progression/systems.hpp"

namespace {
constexpr int kMenuFrameRate = 300;
}  // namespace

void LoadGame::start() {
  LoadMenu();
  tw::time().set_target_frame_rate(kMenuFrameRate);
  tw::Prefs& store = tw::prefs();
  store.set_int(keys::kFps, 1);  // the frame-rate counter hidden again after each visit
  store.set_int(keys::kStarted, 1);
  store.save();
}

void LoadGame::LoadMenu() {
  tw::Prefs& store = tw::prefs();
  // With no key stored, currentLevel keeps its present value, initially 1, which hides the
  // continue button below.
  if (store.has_key(keys::kLevel)) {
    // A damaged or hand-edited store may hold any number; show the nearest night there is.
    currentLevel = keys::clamp_night(store.get_int(keys::kLevel), "LoadGame");
  } else {
    tw::log_warning("There is no save data!");
  }
  // A stored night 1 counts as nothing to continue: ResetData writes exactly that, so the key's
  // presence alone proves no progress.
  if (currentLevel < 2) {
    if (conButton) conButton->set_active(false);
  } else if (menuSprite) {
    if (auto* anim = menuSprite->get_component<tw::Animator>()) anim->set_bool("continue", true);
  }
}

void LoadGame::cont() {
  tw::prefs().set_int(keys::kStarted, 1);
  tw::prefs().save();
}

void LoadGame::ResetData() {
  tw::Prefs& store = tw::prefs();
  store.delete_key(keys::kSouls);
  store.delete_key(keys::kLevel);
  store.delete_key(keys::kStarted);
  store.set_int(keys::kSouls, 0);
  store.set_int(keys::kLevel, 1);
  store.set_int(keys::kStarted, 1);
  store.save();
  currentLevel = 1;
  tw::log("Data reset complete");
  Systems::Money::ResetShopData();
}

void LoadGame::Save(int Level) {
  // MAXLEVEL itself passes: after night 3 Save(4) stores 4, while Save(5) leaves the stored night
  // alone.
  if (Level > MAXLEVEL) {
    tw::log("Max Level Reached");
    return;
  }
  // Every reader takes the stored night as 1-4; a night below 1 would only hurt them.
  if (Level < keys::kFirstNight) {
    tw::log_warning("LoadGame: night " + std::to_string(Level) + " is below 1, nothing stored");
    return;
  }
  // The old value is not compared, so Save(2) over a stored 4 leaves 2.
  tw::prefs().set_int(keys::kLevel, Level);
  tw::prefs().save();
}

void LoadGame::fields(tw::Fields& f) {
  f.add("currentLevel", currentLevel);
  f.add("menuSprite", menuSprite);
  f.add("conButton", conButton);
  f.op("LoadMenu", [this] { LoadMenu(); });
  f.op("cont", [this] { cont(); });
  f.op("ResetData", [this] { ResetData(); });
  f.op("Save", {tw::param_int("Level")}, [](const tw::OpArgs& a) { Save(a.get_int(0)); });
}
