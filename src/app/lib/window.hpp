#pragma once
// The game in a window: SDL events into the input, one engine frame per call.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/lib/frame_times.hpp"
#include "app/lib/pad_input.hpp"
#include "platform/core/input.hpp"

namespace tw {
class Engine;
class Renderer;
}  // namespace tw

namespace tw::app {

// The game's key for an SDL scancode; Key::None for keys the game does not name.
Key key_from_scancode(SDL_Scancode sc);

// False (with the reason) when no window can be opened here: no DISPLAY or WAYLAND_DISPLAY,
// or SDL's video does not start. On true, SDL's video is initialised.
bool display_available(std::string& why);

class WindowLoop {
 public:
  WindowLoop(Engine& engine, Renderer& renderer, bool vsync);
  // One frame: drains SDL's events into the input and runs the engine's frame with the real
  // time since the previous call. Never blocks. False once the window was closed.
  bool frame();
  // The desktop driver's pause between frames when vsync is off, honouring the target frame
  // rate. (The browser paces frames itself and never calls this.)
  void wait_for_next_frame();
  // Feeds one SDL event to the input (public for tests).
  void handle_event(const SDL_Event& e);
  // F12 then writes a PNG of the frame into `folder`, named by the date (empty: F12 goes to the
  // game like any key). The picture is taken after the frame in which F12 went down.
  void set_screenshot_folder(std::string folder) { shot_folder_ = std::move(folder); }
  // The last picture F12 wrote ("" before the first, or when it failed).
  const std::string& last_screenshot() const { return last_shot_; }
  bool quit_requested() const { return quit_; }
  const FrameTimes& frame_times() const { return times_; }
  void frame_times_reset() { times_ = {}; }
  // The frame limiter sleeps only without vsync.
  void set_vsync(bool on) { vsync_ = on; }

  // F11 or Alt+Enter; without a listener the renderer toggles by itself.
  std::function<void()> on_toggle_fullscreen;
  // The game goes to the background (minimised, a phone's home button) or is being ended by
  // the system: the stores are saved here.
  std::function<void()> on_background;

 private:
  Vec2 to_logical(float window_x, float window_y) const;
  // The display's DPI through the letterbox: logical pixels per millimetre.
  void measure_display();
  Vec2 finger_to_logical(const SDL_TouchFingerEvent& f) const;
  int touch_id(SDL_FingerID finger, bool release);
  void take_screenshot();

  Engine& engine_;
  Renderer& renderer_;
  bool vsync_;
  bool quit_ = false;
  bool measured_ = false;
  std::uint64_t last_ = 0;         // performance counter at the previous frame
  std::uint64_t frame_start_ = 0;  // for the limiter
  std::map<SDL_FingerID, int> fingers_;
  FrameTimes times_;
  PadInput pads_;
  std::string shot_folder_;
  bool shot_pending_ = false;
  std::string last_shot_;
};

}  // namespace tw::app
