#include "app/lib/window.hpp"

#include <cstdlib>
#include <ctime>

#include "app/lib/save_folder.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderer.hpp"

namespace tw::app {

Key key_from_scancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  // SDL orders the digit row 1..9 then 0.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc == SDL_SCANCODE_0) return Key::Num0;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_TAB: return Key::Tab;
    default: return Key::None;
  }
}

bool display_available(std::string& why) {
  // In the browser the page's canvas is the display.
#ifndef __EMSCRIPTEN__
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!w || !*w)) {
    why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return false;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    why = std::string("SDL video did not start: ") + SDL_GetError();
    return false;
  }
  return true;
}

WindowLoop::WindowLoop(Engine& engine, Renderer& renderer, bool vsync)
    : engine_(engine), renderer_(renderer), vsync_(vsync) {
  // A finger already arrives as a touch; SDL's copy of it as a mouse would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

Vec2 WindowLoop::to_logical(float x, float y) const { return renderer_.window_to_logical({x, y}); }

Vec2 WindowLoop::finger_to_logical(const SDL_TouchFingerEvent& f) const {
  int w = 0, h = 0;
  if (SDL_Window* win = SDL_GetWindowFromID(f.windowID)) SDL_GetWindowSize(win, &w, &h);
  else if (SDL_Window* focus = SDL_GetKeyboardFocus()) SDL_GetWindowSize(focus, &w, &h);
  return to_logical(f.x * static_cast<float>(w), f.y * static_cast<float>(h));
}

// Fingers get the smallest free small id, so touch ids read like the game expects (0, 1...).
int WindowLoop::touch_id(SDL_FingerID finger, bool release) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) {
    int id = 0;
    auto used = [&](int n) {
      for (const auto& entry : fingers_)
        if (entry.second == n) return true;
      return false;
    };
    while (used(id)) ++id;
    it = fingers_.emplace(finger, id).first;
  }
  int id = it->second;
  if (release) fingers_.erase(it);
  return id;
}

void WindowLoop::handle_event(const SDL_Event& e) {
  Input& in = engine_.input();
  if (pads_.handle_event(e, in)) return;
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      in.push_focus_lost();
      if (on_background) on_background();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      if (down && e.key.repeat) break;
      SDL_Scancode sc = e.key.keysym.scancode;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // F11 and Alt+Enter belong to the window, not to the game.
      if (sc == SDL_SCANCODE_F11 || (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))) {
        if (down) {
          if (on_toggle_fullscreen) on_toggle_fullscreen();
          else renderer_.toggle_fullscreen();
          renderer_.on_resize();
        }
        break;
      }
      if (sc == SDL_SCANCODE_F12 && !shot_folder_.empty()) {
        if (down) shot_pending_ = true;
        break;
      }
      Key k = key_from_scancode(sc);
      if (k != Key::None) in.push_key(k, down);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      in.push_mouse_move(to_logical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      in.push_mouse_move(to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      in.push_mouse_button(e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_FINGERDOWN:
      in.push_touch(touch_id(e.tfinger.fingerId, false), finger_to_logical(e.tfinger), TouchPhase::Began);
      break;
    case SDL_FINGERMOTION:
      in.push_touch(touch_id(e.tfinger.fingerId, false), finger_to_logical(e.tfinger), TouchPhase::Moved);
      break;
    case SDL_FINGERUP:
      in.push_touch(touch_id(e.tfinger.fingerId, true), finger_to_logical(e.tfinger), TouchPhase::Ended);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window has focus never reach us.
        in.release_all();
        in.push_focus_lost();
        fingers_.clear();
      } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        // Not on "hidden": SDL reports a new window hidden once before it shows it.
        in.push_focus_lost();
        if (on_background) on_background();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        renderer_.on_resize();
        measure_display();
      } else if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        measure_display();
      }
      break;
    default: break;
  }
}

void WindowLoop::measure_display() {
  SDL_Window* win = SDL_GetKeyboardFocus();
  if (!win) win = SDL_GetMouseFocus();
  int display = win ? SDL_GetWindowDisplayIndex(win) : 0;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return;
  // Logical pixels per window pixel, through the letterbox (points taken as pixels).
  const Vec2 a = to_logical(0, 0), b = to_logical(100, 0);
  const float logical_per_px = (b.x - a.x) / 100.0f;
  if (logical_per_px > 0) set_screen_px_per_mm(ddpi / 25.4f * logical_per_px);
}

bool WindowLoop::frame() {
  frame_start_ = SDL_GetPerformanceCounter();
  if (!measured_) {
    measured_ = true;
    measure_display();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e);
  if (quit_) return false;
  double dt = 1.0 / 60.0;  // the first frame has no previous one to measure from
  if (last_) dt = static_cast<double>(frame_start_ - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
  last_ = frame_start_;
  engine_.frame(dt);  // the renderer draws at the frame's end, as a service
  double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  times_.add(static_cast<double>(SDL_GetPerformanceCounter() - frame_start_) * 1000.0 / freq);
  if (shot_pending_) take_screenshot();
  return !quit_;
}

void WindowLoop::take_screenshot() {
  shot_pending_ = false;
  last_shot_.clear();
  std::string why;
  // The system clock only names the file; the game's time never reads it.
  std::string path = new_screenshot_path(shot_folder_, std::time(nullptr), why);
  if (path.empty()) {
    log_error("Screenshot not written: " + why);
    return;
  }
  // The renderer says "Screenshot written: PATH" itself.
  if (!renderer_.save_screenshot(path)) {
    log_error("Screenshot " + path + " could not be written");
    return;
  }
  last_shot_ = path;
}

void WindowLoop::wait_for_next_frame() {
  if (vsync_) return;
  int fps = engine_.time().target_frame_rate();
  if (fps <= 0) return;
  double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  double target = 1.0 / fps;
  double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start_) / freq;
  // Sleep in whole milliseconds, leaving the last one to a short spin for an even pace.
  double left = target - spent;
  if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
  while (static_cast<double>(SDL_GetPerformanceCounter() - frame_start_) / freq < target) {
  }
}

}  // namespace tw::app
