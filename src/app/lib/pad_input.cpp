#include "app/lib/pad_input.hpp"

#include <string>

#include "platform/core/log.hpp"

namespace tw::app {

namespace {
// Past half way a trigger is pressed; it lets go below a third, so a resting finger does not
// flicker it.
constexpr Sint16 kTriggerDown = 16384;
constexpr Sint16 kTriggerUp = 10923;

float axis(Sint16 v) { return v < 0 ? static_cast<float>(v) / 32768.0f : static_cast<float>(v) / 32767.0f; }
}  // namespace

PadButton pad_button_from_sdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
    default: return PadButton::Count;
  }
}

PadInput::PadInput() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log(std::string("Controllers are off: ") + SDL_GetError());
    return;
  }
  started_ = true;
  // Controllers already plugged in arrive as "added" events too; those are opened there.
}

PadInput::~PadInput() {
  for (auto& entry : open_) SDL_GameControllerClose(entry.second);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void PadInput::open(int device_index, Input& in) {
  if (!SDL_IsGameController(device_index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) {
    log_warning(std::string("Controller could not be opened: ") + SDL_GetError());
    return;
  }
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (open_.count(id)) {
    SDL_GameControllerClose(c);  // SDL counts opens; ours is the first
    return;
  }
  open_[id] = c;
  in.push_pad_connected(true);
  const char* name = SDL_GameControllerName(c);
  log(std::string("Controller connected: ") + (name ? name : "unnamed"));
}

bool PadInput::handle_event(const SDL_Event& e, Input& in) {
  if (!started_) return false;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which, in); return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = open_.find(e.cdevice.which);
      if (it != open_.end()) {
        SDL_GameControllerClose(it->second);
        open_.erase(it);
        in.push_pad_connected(false);
        log("Controller disconnected");
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton b = pad_button_from_sdl(e.cbutton.button);
      if (b != PadButton::Count) in.push_pad_button(b, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const Sint16 v = e.caxis.value;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          stick_.x = axis(v);
          in.push_pad_stick(stick_);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          stick_.y = -axis(v);  // SDL's y points down
          in.push_pad_stick(stick_);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          const int side = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
          const bool down = trigger_[side] ? v > kTriggerUp : v >= kTriggerDown;
          if (down != trigger_[side]) {
            trigger_[side] = down;
            in.push_pad_button(side == 0 ? PadButton::LeftTrigger : PadButton::RightTrigger, down);
          }
          break;
        }
        default: break;
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace tw::app
