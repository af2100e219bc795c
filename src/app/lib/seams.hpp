#pragma once
// Where the program meets parts of the game that other folders build. Each function says what
// it does while its part is missing, so a run without it still behaves sanely.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/renderer.hpp"

namespace tw::app {

// The renderer for a window or for off-screen pictures; nullptr (logged) when there is none.
std::unique_ptr<Renderer> make_renderer(const RendererDef& def);

struct AutoplayRequest {
  double limit_seconds = 0;  // game seconds of a night; 0 means the default limit
  bool human = false;        // the human-like skill
  std::uint64_t seed = 1;    // for the autoplayer's own draws
};
// Starts the built-in player on the engine's current scene. Returns false (logged) when the
// autoplayer is not available; the run then goes on as a plain headless run.
bool start_autoplay(Engine& engine, const AutoplayRequest& request);
// True once the autoplayer has finished its game (or was never started).
bool autoplay_finished();
// Takes the autoplayer off the engine (before the engine goes); nothing when none runs.
void stop_autoplay(Engine& engine);

// Writes the game's generated art (PNG) and sounds (WAV) into dir (content_preview.cpp).
// Returns the process exit code: 0 when everything was written.
int write_content_preview(const std::string& dir);

}  // namespace tw::app
