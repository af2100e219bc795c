// The program as a player's desktop starts it: window options, the save folder and its
// screenshots, and what happens with no display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/lib/app.hpp"
#include "app/lib/options.hpp"
#include "app/lib/save_folder.hpp"
#include "app/lib/window.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/render/renderer.hpp"
#include "scenes/registry.hpp"

namespace fs = std::filesystem;
using namespace tw;

namespace {

// A fresh folder for one test, removed with everything in it when the scope ends. mkdtemp
// overwrites the six X's in place, which is why it gets the string's writable buffer and why the
// path is taken from that string afterwards.
struct TempDir {
  fs::path dir;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tw_desktop_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~TempDir() { fs::remove_all(dir); }
};

// Sets or clears an environment variable for the length of a scope.
struct EnvVar {
  std::string name;
  // Empty means the variable was not set at all, which differs from being set to an empty text;
  // the destructor needs this to choose between restoring and unsetting.
  std::optional<std::string> old;
  EnvVar(const char* n, const char* value) : name(n) {
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned.
    if (const char* v = std::getenv(n)) old = v;
    if (value) ::setenv(n, value, 1);
    else ::unsetenv(n);
  }
  ~EnvVar() {
    if (old) ::setenv(name.c_str(), old->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
};

}  // namespace

TEST(DesktopOptions, WindowAndFolderOptionsParseAndConflictsAreRefused) {
  AppOptions o;
  ParseResult r = parse_options({"--fullscreen", "--verbose", "--data-dir", "/opt/tw", "--save-dir", "/srv/saves"}, o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(o.fullscreen);
  EXPECT_FALSE(o.windowed);
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.data_dir, "/opt/tw");
  EXPECT_EQ(o.save_dir, "/srv/saves");
  AppOptions w;
  ASSERT_TRUE(parse_options({"--windowed", "--night", "2"}, w).ok);
  EXPECT_TRUE(w.windowed);

  // Each row pairs a command line with a piece of the error it must give. An option in a value's
  // place is refused rather than swallowed: after --data-dir, the text --verbose is reported as an
  // option and not used as a folder.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } bad[] = {
      {{"--windowed", "--fullscreen"}, "cannot be combined"},
      {{"--fullscreen", "--headless"}, "cannot be combined with --headless"},
      {{"--windowed", "--script", "a.tws"}, "scripts run headless"},
      {{"--save-dir"}, "--save-dir needs a value"},
      {{"--data-dir", ""}, "non-empty"},
      {{"--data-dir", "--verbose"}, "got the option '--verbose'"},
  };
  for (const auto& c : bad) {
    AppOptions x;
    ParseResult e = parse_options(c.args, x);
    EXPECT_FALSE(e.ok) << c.args[0];
    EXPECT_NE(e.error.find(c.reason), std::string::npos) << c.args[0] << ": " << e.error;
  }
  // The help text must name each of these options.
  for (const char* opt : {"--windowed", "--fullscreen", "--verbose", "--data-dir", "--save-dir"})
    EXPECT_NE(usage_text().find(opt), std::string::npos) << opt;
}

// The two options rank differently for the two answers. For the folder, the save folder option
// wins, then the parent of the prefs path, then the default. For the store, the prefs path wins,
// then prefs.json inside the save folder. With both given, as in the last row, screenshots go to
// /srv/saves while the store stays at /tmp/run/p.json.
TEST(DesktopOptions, SaveFolderAndStoreFollowTheOptions) {
  // Pins the default location, so the expected paths do not depend on who runs the test.
  EnvVar xdg("XDG_DATA_HOME", "/home/p/.data");
  const struct {
    const char* save_dir;
    const char* prefs;
    const char* folder;
    const char* store;  // "" is the store's default path
  } cases[] = {
      {"", "", "/home/p/.data/totemwood", ""},
      {"/srv/saves", "", "/srv/saves", "/srv/saves/prefs.json"},
      {"", "/tmp/run/p.json", "/tmp/run", "/tmp/run/p.json"},
      {"/srv/saves", "/tmp/run/p.json", "/srv/saves", "/tmp/run/p.json"},
  };
  for (const auto& c : cases) {
    AppOptions o;
    o.save_dir = c.save_dir;
    o.prefs_path = c.prefs;
    EXPECT_EQ(app::save_folder(o), c.folder) << c.save_dir << " " << c.prefs;
    EXPECT_EQ(app::store_path(o), c.store) << c.save_dir << " " << c.prefs;
  }
  // This is where the store lands when store_path answers with an empty text, as in the first row.
  EXPECT_EQ(Prefs::default_path(), "/home/p/.data/totemwood/prefs.json");
}

TEST(DesktopScreenshots, NamedByDateNeverOverwrittenFolderMadeOrRefused) {
  TempDir t;
  // tm counts years from 1900 and months from 0, so month 11 comes out as 12 in the name. Single
  // digits are padded: day 4 becomes 04.
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 4;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  EXPECT_EQ(app::screenshot_name(when), "totemwood-2026-12-04_09-05-07.png");

  // The name is built from a point in time, so the zone must be fixed before the first call; tzset
  // makes the C library take up the new value.
  EnvVar tz("TZ", "UTC");
  ::tzset();
  std::time_t now = 1798103107;  // 2026-12-24 09:05:07 UTC
  std::string folder = (t.dir / "saves" / "deep").string();
  std::string why;
  std::string first = app::new_screenshot_path(folder, now, why);
  EXPECT_EQ(first, folder + "/totemwood-2026-12-24_09-05-07.png");
  EXPECT_TRUE(fs::is_directory(folder));
  // A name counts as taken once a file has it, so the test creates each file itself before asking
  // again. The same second then yields the plain name, then -2, then -3.
  std::ofstream(first) << "png";
  EXPECT_EQ(app::new_screenshot_path(folder, now, why), folder + "/totemwood-2026-12-24_09-05-07-2.png");
  std::ofstream(folder + "/totemwood-2026-12-24_09-05-07-2.png") << "png";
  EXPECT_EQ(app::new_screenshot_path(folder, now, why), folder + "/totemwood-2026-12-24_09-05-07-3.png");

  // A file where a parent folder is needed makes the folder impossible. The failure shows as an
  // empty path, with the blocking file named in the reason.
  std::ofstream(t.dir / "file") << "in the way";
  EXPECT_EQ(app::new_screenshot_path((t.dir / "file" / "shots").string(), now, why), "");
  EXPECT_NE(why.find((t.dir / "file").string()), std::string::npos) << why;
}

// F12 belongs to the window: it writes a picture into the save folder and the game never sees
// the key. Needs SDL's dummy video driver (CTest sets it) to open a window.
TEST(DesktopScreenshots, F12WritesAPictureIntoTheSaveFolder) {
  TempDir t;
  log_set_echo(false);
  Engine engine;
  register_all_scenes(engine);
  RendererDef def;
  def.window = true;
  std::unique_ptr<Renderer> renderer = Renderer::create(def);
  // A machine that cannot open a window skips this test instead of failing it.
  if (!renderer) GTEST_SKIP() << "no window could be opened here";
  engine.add_service(renderer.get());
  engine.load_now(engine.scene_names().front());
  app::WindowLoop loop(engine, *renderer, false);
  loop.set_screenshot_folder((t.dir / "saves").string());

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_F12;
  // SDL copies the event into its queue, so the key press waits there until the next frame
  // collects it.
  SDL_PushEvent(&e);
  ASSERT_TRUE(loop.frame());
  EXPECT_FALSE(engine.input().key_down(Key::F12));
  std::string shot = loop.last_screenshot();
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(fs::path(shot).parent_path(), t.dir / "saves");
  // Searching backwards from position 0 can only match at the start, so this checks the prefix.
  EXPECT_EQ(fs::path(shot).filename().string().rfind("totemwood-", 0), 0u) << shot;
  std::ifstream png(shot, std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  // A PNG file opens with one non-text byte followed by these three letters, hence the offset of
  // one.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  // The renderer is declared after the engine and so is destroyed before it; it is taken out first
  // so the engine does not outlive a service it still lists.
  engine.remove_service(renderer.get());
}

// The installed program started with no display says so in one line and fails, rather than
// running without a window where nobody sees it.
TEST(DesktopRun, NoDisplayWithoutHeadlessIsOneLineAndExitOne) {
  TempDir t;
  log_set_echo(false);
  // A null value unsets the variable, and both must be gone for the display check to fail. Their
  // old values return when the test ends.
  EnvVar x("DISPLAY", nullptr), w("WAYLAND_DISPLAY", nullptr);
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"--fullscreen"}}) {
    // Keeps the run's files away from the player's real save folder.
    args.insert(args.end(), {"--save-dir", t.dir.string()});
    AppOptions o;
    ASSERT_TRUE(parse_options(args, o).ok);
    Engine engine;
    register_all_scenes(engine);
    std::ostringstream out, err;
    EXPECT_EQ(run_app(engine, o, out, err), 1);
    EXPECT_EQ(out.str(), "");
    // The whole error text is compared, not a part of it, so a second line of output would fail
    // the test.
    EXPECT_EQ(err.str(),
              "totemwood: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
              "--headless runs without one\n");
  }
  // Clears the current prefs so later tests in this process do not inherit any from these runs.
  set_prefs(nullptr);
}
