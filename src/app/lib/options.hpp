#pragma once
// The program's command line.
#include <optional>
#include <string>
#include <vector>

namespace tw {

class Engine;

struct AppOptions {
  bool help = false;
  bool version = false;
  std::string scene;       // empty: "Menu", else "Gameplay", else the first registered scene
  std::string prefs_path;  // empty: prefs.json in the save folder
  std::string save_dir;    // empty: $XDG_DATA_HOME/totemwood (saves, settings, screenshots)
  std::string data_dir;    // searched for the game's data before the folders found by default
  std::optional<unsigned long long> seed;
  bool headless = false;
  bool windowed = false;       // start in a window, whatever the settings say
  bool fullscreen = false;     // start full screen
  bool verbose = false;        // headless runs echo plain log lines too
  std::optional<long> frames;  // headless: frames to run; window: quit after that many
  std::string script;
  std::optional<double> screenshot_at;  // real seconds since start
  std::string screenshot_path;
  std::string content_preview_dir;
  std::optional<int> night;  // 1..4: writes "Level" and opens "Gameplay"
  bool autoplay = false;
  std::optional<double> autoplay_limit;  // game seconds
};

struct ParseResult {
  bool ok = true;
  std::string error;  // one line, without the program name
};

// Parses argv[1..]. Never exits; the caller prints the error and exits 2.
ParseResult parse_options(const std::vector<std::string>& args, AppOptions& out);

std::string usage_text();

// The scene a run opens: "Gameplay" for --night, else --scene, else "Menu", else "Gameplay",
// else the first registered. Empty when nothing is registered.
std::string initial_scene(const Engine& engine, const AppOptions& options);

}  // namespace tw
