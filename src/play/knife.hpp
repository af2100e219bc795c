#pragma once
// The knife in "TheVoid". Taken after night 3 it glitches, stores the last night and sends the
// player home; taken after night 4 it starts the player's final walk to it. It acts once per
// visit of the scene.
#include <string>

#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

class Knife : public tw::Component {
  TW_COMPONENT(Knife)
 public:
  int currentLevel = 0;                     // the stored night, read at creation
  tw::Ref<tw::CircleCollider2D> circleCol;  // the pick-up area, made a trigger at creation
  tw::Ref<tw::GameObject> glitchScr;        // the first child: hidden until the knife is taken
  bool entered = false;                     // the knife has been taken

  void awake() override;
  void on_trigger_enter(tw::Collider2D& other) override;
  void fields(tw::Fields& f) override;

 private:
  void lev3Glitch();
  void lev4End();
  // Free for animation events and scene controls.
  void ChangeScene(const std::string& scene);
};
