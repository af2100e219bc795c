#pragma once
// The main menu. For now only the one operation that advances the stored night; the menu's
// start, continue and new-game controls come with the menu scene.
#include "platform/core/object.hpp"

class LoadGame : public tw::Component {
  TW_COMPONENT(LoadGame)
 public:
  static constexpr int MAXLEVEL = 4;  // the last night

  int currentLevel = 1;  // the stored night, read when the menu starts
  tw::Ref<tw::GameObject> menuSprite;
  tw::Ref<tw::GameObject> conButton;

  // Stores the night number and saves; above MAXLEVEL logs "Max Level Reached" and stores nothing.
  static void Save(int Level);

  void fields(tw::Fields& f) override;
};
