// The command line and the choice of the first scene.
#include "app/lib/options.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "app/lib/app.hpp"
#include "app/lib/window.hpp"
#include "platform/core/engine.hpp"

using namespace tw;

// One command line carries all these options together, with values at the edges: the seed is the
// largest unsigned 64-bit number, and a frame count of 0 is accepted. --screenshot-at is the one
// that takes two values, seconds and then a path.
TEST(Options, ParsesEveryOption) {
  AppOptions o;
  ParseResult r = parse_options({"--scene", "BedRoom", "--prefs", "/tmp/p.json", "--seed", "18446744073709551615",
                                 "--headless", "--frames", "0", "--script", "a.tws", "--screenshot-at", "1.5", "s.png",
                                 "--content-preview", "out", "--autoplay", "--autoplay-limit", "90"},
                                o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(o.scene, "BedRoom");
  EXPECT_EQ(o.prefs_path, "/tmp/p.json");
  EXPECT_EQ(*o.seed, 18446744073709551615ULL);
  EXPECT_TRUE(o.headless);
  // Seed, frames and the two times are optionals, so a given 0 can be told from an option that was
  // left out.
  EXPECT_EQ(*o.frames, 0);
  EXPECT_EQ(o.script, "a.tws");
  EXPECT_DOUBLE_EQ(*o.screenshot_at, 1.5);
  EXPECT_EQ(o.screenshot_path, "s.png");
  EXPECT_EQ(o.content_preview_dir, "out");
  EXPECT_TRUE(o.autoplay);
  EXPECT_DOUBLE_EQ(*o.autoplay_limit, 90);
}

TEST(Options, BadArgumentsAreRefusedWithAReason) {
  // Each row pairs a refused command line with a piece of its error. The numbers probe the edges:
  // -3 must not wrap round to a huge seed, 10x must not be read as 10, nights 0 and 5 sit just
  // outside the range, and 2147483648 is one more than a signed 32-bit integer holds. The text nan
  // is refused as well, although C's number parsing accepts it.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--fly"}, "unknown option '--fly'"},
      {{"--scene"}, "--scene needs a value"},
      {{"--scene", ""}, "non-empty"},
      {{"--seed", "-3"}, "--seed needs a whole number"},
      {{"--seed", "99999999999999999999999"}, "--seed needs a whole number"},
      {{"--frames", "10x"}, "--frames needs a whole number"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--night", "5"}, "from 1 to 4"},
      {{"--night", "0"}, "from 1 to 4"},
      {{"--night", "2", "--scene", "Menu"}, "cannot be combined"},
      {{"--screenshot-at", "2"}, "needs SECONDS and PATH"},
      {{"--screenshot-at", "soon", "a.png"}, "needs seconds"},
      {{"--autoplay-limit", "nan", "--autoplay"}, "needs seconds"},
      {{"--autoplay-limit", "10"}, "needs --autoplay"},
      {{"--frames", "2147483648"}, "from 0 to 2147483647"},
      {{"--frames", "99999999999"}, "from 0 to 2147483647"},
      // The next option is not taken for a value.
      {{"--content-preview", "--headless"}, "--content-preview needs a value, got the option '--headless'"},
      {{"--prefs", "--script", "a.tws"}, "--prefs needs a value, got the option '--script'"},
      {{"--screenshot-at", "1", "--headless"}, "needs SECONDS and PATH, got the option '--headless'"},
      {{"--frames", "--headless"}, "--frames needs a value"},
  };
  for (const auto& c : cases) {
    // Fresh options for each row, so nothing a refused line had already set reaches the next one.
    AppOptions o;
    ParseResult r = parse_options(c.args, o);
    EXPECT_FALSE(r.ok) << c.args[0];
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

TEST(Options, FirstSceneIsMenuThenGameplayThenTheFirstRegistered) {
  Engine e;
  AppOptions o;
  // With no scenes registered the answer is an empty name.
  EXPECT_EQ(initial_scene(e, o), "");
  e.register_scene("Zeta", [](Scene&) {});
  e.register_scene("Alpha", [](Scene&) {});
  // Alpha is chosen although Zeta was registered before it, so registration order does not decide
  // here.
  EXPECT_EQ(initial_scene(e, o), "Alpha");
  // Scenes are added from the lowest rank to the highest, so each new one must take over from the
  // last answer.
  e.register_scene("Gameplay", [](Scene&) {});
  EXPECT_EQ(initial_scene(e, o), "Gameplay");
  e.register_scene("Menu", [](Scene&) {});
  EXPECT_EQ(initial_scene(e, o), "Menu");
  // A scene named on the command line beats Menu.
  o.scene = "Zeta";
  EXPECT_EQ(initial_scene(e, o), "Zeta");
  AppOptions night;
  // A chosen night starts in Gameplay even though Menu is registered, since it skips the menu.
  night.night = 3;
  EXPECT_EQ(initial_scene(e, night), "Gameplay");
}

// The rows take both ends of the letter, digit and function key runs. SDL places 0 after 9, so it
// has its own row. Both Enter keys give one game key, while right Shift and F13 have no
// counterpart and give None.
TEST(Options, ScancodesMapToTheGamesKeys) {
  const struct {
    SDL_Scancode sc;
    Key key;
  } cases[] = {
      {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_Z, Key::Z},
      {SDL_SCANCODE_1, Key::Num1},
      {SDL_SCANCODE_9, Key::Num9},
      {SDL_SCANCODE_0, Key::Num0},
      {SDL_SCANCODE_F1, Key::F1},
      {SDL_SCANCODE_F12, Key::F12},
      {SDL_SCANCODE_BACKSPACE, Key::Backspace},
      {SDL_SCANCODE_RETURN, Key::Enter},
      {SDL_SCANCODE_KP_ENTER, Key::Enter},
      {SDL_SCANCODE_LSHIFT, Key::LeftShift},
      {SDL_SCANCODE_TAB, Key::Tab},
      {SDL_SCANCODE_LEFT, Key::Left},
      {SDL_SCANCODE_RSHIFT, Key::None},
      {SDL_SCANCODE_F13, Key::None},
  };
  for (const auto& c : cases) EXPECT_EQ(app::key_from_scancode(c.sc), c.key) << SDL_GetScancodeName(c.sc);
}

// The menu's quit ends a plain headless run after the frame it was asked in.
TEST(Options, AQuitAskedByTheGameEndsTheHeadlessRun) {
  struct QuitAfter : Component {
    TW_COMPONENT(QuitAfter)
   public:
    // Counts updates of this one component, and the exact comparison asks for the quit once, in
    // the tenth.
    int frames = 0;
    void update() override {
      if (++frames == 10) Engine::current()->request_quit();
    }
  };
  Engine e;
  e.register_scene("Menu", [](Scene& s) { s.create_object("quitter").add_component<QuitAfter>(); });
  AppOptions o;
  // No frame count is set, so the 10 in the summary line comes from the quit. It also shows that
  // the frame which asked is itself counted.
  o.headless = true;
  // A store of its own in the test folder keeps the run off the real prefs; it is deleted at the
  // end.
  o.prefs_path = ::testing::TempDir() + "options_test_quit_prefs.json";
  std::ostringstream out, err;
  EXPECT_EQ(run_app(e, o, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("headless: scene \"Menu\", 10 frames"), std::string::npos) << out.str();
  std::remove(o.prefs_path.c_str());
}
