#pragma once
// The stand-in scene: one line of text saying what will be there, logged, and a move on along
// the game's chain of scenes. Every scene of the game is built now, so none is registered; the
// component stays for scenes made in tests that only need to move on.
#include <string>

#include "platform/core/engine.hpp"

// The whole behaviour of a stand-in, on its object "Placeholder".
class PlaceholderScene : public tw::Component {
  TW_COMPONENT(PlaceholderScene)
 public:
  std::string message;        // shown and logged when the scene starts
  std::string next;           // where it goes
  float delay = 3.0f;         // real seconds before it goes (when not waiting for input)
  bool waitForInput = false;  // a key, click or tap moves on instead of the delay
  bool done = false;          // it has asked for the next scene

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  tw::Sequence MoveOnLater();
  void MoveOn();
};

void register_placeholder_scenes(tw::Engine& engine);
