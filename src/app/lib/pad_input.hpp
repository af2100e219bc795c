#pragma once
// Game controllers through SDL's game controller API, into the runtime's input: buttons by
// their Xbox-style place, the left stick (y up), the triggers as buttons past half way. Any
// number of controllers may be plugged in; they all count as one pad.
#include <SDL.h>

#include <map>

#include "platform/core/input.hpp"

namespace tw::app {

class PadInput {
 public:
  // Starts SDL's game controller subsystem (false, logged once, when it does not start) and opens
  // the controllers already plugged in.
  PadInput();
  ~PadInput();
  PadInput(const PadInput&) = delete;
  PadInput& operator=(const PadInput&) = delete;

  bool available() const { return started_; }
  // Feeds a controller event to the input; false for events that are not a controller's.
  bool handle_event(const SDL_Event& e, Input& in);
  int open_count() const { return static_cast<int>(open_.size()); }

 private:
  void open(int device_index, Input& in);
  bool started_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
  Vec2 stick_;
  bool trigger_[2] = {false, false};
};

// The game's pad button for an SDL controller button; PadButton::Count for the others.
PadButton pad_button_from_sdl(Uint8 button);

}  // namespace tw::app
