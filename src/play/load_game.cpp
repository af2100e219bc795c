#include "play/load_game.hpp"

#include <string>

#include "common/keys.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

void LoadGame::fields(tw::Fields& f) {
  f.add("currentLevel", currentLevel);
  f.add("menuSprite", menuSprite);
  f.add("conButton", conButton);
}

void LoadGame::Save(int Level) {
  if (Level > MAXLEVEL) {
    tw::log("Max Level Reached");
    return;
  }
  // Every reader takes the stored night as 1-4; a night below 1 would only hurt them.
  if (Level < keys::kFirstNight) {
    tw::log_warning("LoadGame: night " + std::to_string(Level) + " is below 1, nothing stored");
    return;
  }
  tw::prefs().set_int(keys::kLevel, Level);
  tw::prefs().save();
}
