#pragma once
// The main menu: shows "continue" when there is a stored night to go on with, starts a new game
// or continues, and owns the one operation that advances the stored night (Save).
#include "platform/core/object.hpp"

class LoadGame : public tw::Component {
  TW_COMPONENT(LoadGame)
 public:
  static constexpr int MAXLEVEL = 4;  // the last night

  int currentLevel = 1;                // the stored night, read when the menu starts
  tw::Ref<tw::GameObject> menuSprite;  // the menu's animated picture; its animation has the bool "continue"
  tw::Ref<tw::GameObject> conButton;   // the continue button

  // Reads the stored night; hides conButton when there is nothing to continue, else gives the
  // picture its "continue" look. A stored night outside 1-4 is shown as the nearest valid one.
  void LoadMenu();
  // Stores "Started" 1 and saves (the continue control; the scene it opens is the control's).
  void cont();
  // A new game: night 1, no souls, perks at level 1. Leaves the continue button as it is until
  // the menu is loaded again.
  void ResetData();
  // Stores the night number and saves; above MAXLEVEL logs "Max Level Reached" and stores nothing.
  static void Save(int Level);

  void start() override;
  void fields(tw::Fields& f) override;
};
