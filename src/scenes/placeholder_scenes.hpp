#pragma once
// Stand-ins for the scenes around the night that are not built yet: the death picture screen
// "DeathTip". Each shows one line of
// text saying what will be there, logs it, and moves on along the game's chain of scenes, so a
// night's end and a final death run their real scene changes. A scene registered later under
// the same name replaces its stand-in.
#include <string>

#include "platform/core/engine.hpp"

// The whole behaviour of a stand-in, on its object "Placeholder".
class PlaceholderScene : public tw::Component {
  TW_COMPONENT(PlaceholderScene)
 public:
  std::string message;   // shown and logged when the scene starts
  std::string next;      // where it goes
  float delay = 3.0f;    // real seconds before it goes (when not waiting for input)
  bool waitForInput = false;  // a key, click or tap moves on instead of the delay
  bool done = false;     // it has asked for the next scene

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  tw::Sequence MoveOnLater();
  void MoveOn();
};

void register_placeholder_scenes(tw::Engine& engine);
