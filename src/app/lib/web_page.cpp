#include "app/lib/web_page.hpp"

#ifndef __EMSCRIPTEN__

void tw::app::web_page_attach(Engine*, WindowLoop*) {}

#else
#include <emscripten.h>

#include <sstream>
#include <string>

#include "app/lib/console.hpp"
#include "app/lib/window.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/ui.hpp"

namespace {
tw::Engine* g_engine = nullptr;
tw::app::WindowLoop* g_loop = nullptr;
}  // namespace

void tw::app::web_page_attach(Engine* engine, WindowLoop* loop) {
  g_engine = engine;
  g_loop = loop;
}

// Called from the page's script as Module._tw_...; strings are read with UTF8ToString.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tw_scene_name() {
  static std::string name;
  name = g_engine ? g_engine->scene_name() : std::string();
  return name.c_str();
}

// Runs console lines at once, between two frames, and returns what they printed followed by a
// last line "exit N" (the console's exit code). Lines that step time (frames, advance) would
// run those frames inside this call: the page's own clock is the one to wait on.
EMSCRIPTEN_KEEPALIVE const char* tw_console(const char* script) {
  static std::string result;
  if (!g_engine) return "exit 2";
  std::ostringstream out;
  tw::ConsoleResult r = tw::run_console(*g_engine, script ? script : "", "page", out, out);
  result = out.str() + "exit " + std::to_string(r.exit_code);
  return result.c_str();
}

// The screen rectangle of a UI element (the first active object of that name, else an inactive
// one) in logical pixels, x y w h separated by spaces; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* tw_ui_rect(const char* name) {
  static std::string result;
  result.clear();
  if (!g_engine || !g_engine->scene() || !name) return "";
  tw::Scene& s = *g_engine->scene();
  tw::GameObject* g = s.find_path(name, false);
  if (!g) g = s.find_path(name, true);
  tw::Rect r;
  if (g && tw::ui::screen_rect_of(*g, r)) {
    std::ostringstream out;
    out << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h;
    result = out.str();
  }
  return result.c_str();
}

EMSCRIPTEN_KEEPALIVE double tw_frames() { return g_engine ? static_cast<double>(g_engine->time().frame_count()) : 0; }

// Work time of the kept frames at a fraction (0.5 the median, 0.99 the 99th percentile), in ms.
EMSCRIPTEN_KEEPALIVE double tw_frame_ms(double fraction) {
  return g_loop ? g_loop->frame_times().percentile(fraction) : 0;
}

// Forgets the kept frame times, so the next figures cover only what follows.
EMSCRIPTEN_KEEPALIVE void tw_frame_reset() {
  if (g_loop) g_loop->frame_times_reset();
}

EMSCRIPTEN_KEEPALIVE double tw_frame_samples() {
  return g_loop ? static_cast<double>(g_loop->frame_times().count()) : 0;
}

}  // extern "C"

#endif
