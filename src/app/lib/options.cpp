#include "app/lib/options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/scene_names.hpp"
#include "platform/core/engine.hpp"

namespace tw {

namespace {

bool parse_long(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}

bool parse_seed(const std::string& s, unsigned long long& out) {
  if (s.empty() || s[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}

bool parse_seconds(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}

}  // namespace

std::string usage_text() {
  return "usage: totemwood [options]\n"
         "  --help                       this text\n"
         "  --version                    the program's version\n"
         "  --scene NAME                 open this scene (default: Menu)\n"
         "  --prefs PATH                 preference file (default: prefs.json in the save folder)\n"
         "  --save-dir DIR               save folder for progress, settings and F12 screenshots\n"
         "                               (default: $XDG_DATA_HOME/totemwood, else ~/.local/share/totemwood)\n"
         "  --data-dir DIR               look for the game's data in DIR first\n"
         "  --seed N                     seed the shared random generator\n"
         "  --headless                   no window, no audio device; the clock steps 1/60 s per frame\n"
         "  --windowed                   start in a window\n"
         "  --fullscreen                 start full screen (F11 or Alt+Enter switches)\n"
         "  --verbose                    headless runs print every log line, not only warnings and errors\n"
         "  --frames N                   run N frames, then quit\n"
         "  --script FILE                run console commands from FILE (headless); exit 1 on a failed\n"
         "                               expectation, 2 on a bad line\n"
         "  --screenshot-at SECONDS PATH write a PNG of the frame at that many real seconds\n"
         "  --content-preview DIR        write the game's generated art and sounds to DIR and quit\n"
         "  --night N                    start night N (1-4) in \"Gameplay\"\n"
         "  --autoplay                   let the built-in player play\n"
         "  --autoplay-limit SECONDS     stop autoplay after that many game seconds\n";
}

ParseResult parse_options(const std::vector<std::string>& args, AppOptions& o) {
  std::string taken;  // an option found where a value should be
  auto fail = [&taken](std::string msg) {
    if (!taken.empty()) msg += ", got the option '" + taken + "'";
    return ParseResult{false, std::move(msg)};
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options that take values: make sure they are there, and that the next option was not
    // taken for one (`--content-preview --headless` would write into a folder "--headless").
    auto need = [&](std::size_t n) {
      if (i + n >= args.size()) return false;
      for (std::size_t k = 1; k <= n; ++k)
        if (args[i + k].rfind("--", 0) == 0) return taken = args[i + k], false;
      return true;
    };
    auto value = [&]() -> const std::string& { return args[++i]; };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--windowed") {
      o.windowed = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--scene" || a == "--prefs" || a == "--script" || a == "--content-preview" || a == "--save-dir" ||
               a == "--data-dir") {
      if (!need(1)) return fail(a + " needs a value");
      const std::string& v = value();
      if (v.empty()) return fail(a + " needs a non-empty value");
      if (a == "--scene") o.scene = v;
      else if (a == "--prefs") o.prefs_path = v;
      else if (a == "--script") o.script = v;
      else if (a == "--save-dir") o.save_dir = v;
      else if (a == "--data-dir") o.data_dir = v;
      else o.content_preview_dir = v;
    } else if (a == "--seed") {
      if (!need(1)) return fail("--seed needs a value");
      unsigned long long s = 0;
      if (!parse_seed(value(), s)) return fail("--seed needs a whole number of 0 or more, got '" + args[i] + "'");
      o.seed = s;
    } else if (a == "--frames") {
      if (!need(1)) return fail("--frames needs a value");
      long n = 0;
      if (!parse_long(value(), n) || n < 0 || n > std::numeric_limits<int>::max())
        return fail("--frames needs a whole number from 0 to " + std::to_string(std::numeric_limits<int>::max()) +
                    ", got '" + args[i] + "'");
      o.frames = n;
    } else if (a == "--night") {
      if (!need(1)) return fail("--night needs a value");
      long n = 0;
      if (!parse_long(value(), n) || n < 1 || n > 4)
        return fail("--night needs a night from 1 to 4, got '" + args[i] + "'");
      o.night = static_cast<int>(n);
    } else if (a == "--autoplay-limit") {
      if (!need(1)) return fail("--autoplay-limit needs a value");
      double s = 0;
      if (!parse_seconds(value(), s)) return fail("--autoplay-limit needs seconds of 0 or more, got '" + args[i] + "'");
      o.autoplay_limit = s;
    } else if (a == "--screenshot-at") {
      if (!need(2)) return fail("--screenshot-at needs SECONDS and PATH");
      double s = 0;
      if (!parse_seconds(value(), s)) return fail("--screenshot-at needs seconds of 0 or more, got '" + args[i] + "'");
      o.screenshot_at = s;
      o.screenshot_path = value();
      if (o.screenshot_path.empty()) return fail("--screenshot-at needs a non-empty PATH");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  if (o.night && !o.scene.empty() && o.scene != scene_names::kGameplay)
    return fail("--night opens \"Gameplay\"; it cannot be combined with --scene " + o.scene);
  if (o.autoplay_limit && !o.autoplay) return fail("--autoplay-limit needs --autoplay");
  if (o.windowed && o.fullscreen) return fail("--windowed and --fullscreen cannot be combined");
  if (o.windowed || o.fullscreen) {
    const char* mode = o.windowed ? "--windowed" : "--fullscreen";
    if (o.headless) return fail(std::string(mode) + " opens a window; it cannot be combined with --headless");
    if (!o.script.empty()) return fail(std::string(mode) + " opens a window; scripts run headless");
  }
  return {};
}

std::string initial_scene(const Engine& engine, const AppOptions& o) {
  if (o.night) return scene_names::kGameplay;
  if (!o.scene.empty()) return o.scene;
  for (const char* name : {scene_names::kMenu, scene_names::kGameplay})
    if (engine.has_scene(name)) return name;
  auto names = engine.scene_names();
  return names.empty() ? std::string() : names.front();
}

}  // namespace tw
