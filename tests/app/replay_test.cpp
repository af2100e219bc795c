// Recorded input played back: the same game again. A run recorded here replays to the same
// state, and the committed recording of a short game (the menu's new game, the first day at
// home, the day title, night 1 to its first totem) replays to the committed state.
// TW_UPDATE_GOLDEN=1 writes that state anew, on purpose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/lib/app.hpp"
#include "app/lib/input_record.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "scenes/registry.hpp"

namespace fs = std::filesystem;
using namespace tw;

namespace {

std::string source_dir() {
  if (const char* d = std::getenv("TW_TEST_DATA"); d && d[0]) return d;
  return fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// Runs the program with these arguments; the engine is handed back for a look at its state.
int run(Engine& engine, std::vector<std::string> args, std::string& out_text) {
  AppOptions o;
  ParseResult parsed = parse_options(args, o);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  register_all_scenes(engine);
  std::ostringstream out, err;
  const int code = run_app(engine, o, out, err);
  out_text = out.str();
  if (code != 0) ADD_FAILURE() << err.str();
  return code;
}

std::vector<std::string> replay_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("replay:", 0) == 0) lines.push_back(l);
  return lines;
}

struct Replay : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    log_set_echo(false);
    dir = fs::temp_directory_path() / ("tw_replay_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    set_prefs(nullptr);
    fs::remove_all(dir);
  }
};

TEST_F(Replay, ARecordedRunReplaysToTheSameState) {
  const std::string rec = (dir / "run.rec").string();
  std::vector<std::string> recorded;
  {
    Engine engine;
    std::string out;
    // From the menu into the first day at home: the new game, the walk to the phone, the call.
    ASSERT_EQ(run(engine,
                  {"--headless", "--autoplay", "--seed", "7", "--prefs", (dir / "p.json").string(), "--record", rec,
                   "--frames", "900"},
                  out),
              0);
    recorded = app::replay_state(engine);
  }
  {
    // A first start: the recording says the brightness screen came first, so its replay meets it too.
    std::ifstream f(rec);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nfirst-start\n"), std::string::npos);
  }
  {
    Engine engine;
    std::string out;
    ASSERT_EQ(run(engine, {"--replay", rec}, out), 0);
    EXPECT_EQ(replay_lines(out), recorded);
  }
  // The same events one frame late are another game: the state tells.
  std::ifstream in(rec);
  std::ostringstream shifted;
  for (std::string l; std::getline(in, l);) {
    char* end = nullptr;
    const unsigned long long f = std::strtoull(l.c_str(), &end, 10);
    if (end != l.c_str() && l.find(" key ") != std::string::npos) shifted << f + 1 << end << "\n";
    else shifted << l << "\n";
  }
  const std::string late = (dir / "late.rec").string();
  std::ofstream(late) << shifted.str();
  Engine engine;
  std::string out;
  ASSERT_EQ(run(engine, {"--replay", late}, out), 0);
  EXPECT_NE(replay_lines(out), recorded);
}

// Every kind of event a player can give comes back at its frame: keys, the mouse, a finger, the
// stick, a controller's buttons and stick, a controller plugged in, a lost focus.
TEST_F(Replay, EveryKindOfEventComesBackAtItsFrame) {
  const std::string path = (dir / "kinds.rec").string();
  {
    Engine e;
    app::InputRecorder rec(e, path, 5, "none");
    e.add_service(&rec);
    Input& in = e.input();
    e.run_frames(3);
    in.push_key(Key::Space, true);
    in.push_mouse_move({100, 200});
    in.push_mouse_button(true);
    in.push_touch(7, {30, 40}, TouchPhase::Began);
    in.set_joystick_override(Vec2{0.5f, -1});
    in.push_pad_connected(true);
    in.push_pad_button(PadButton::A, true);
    in.push_pad_stick({0.25f, 0.75f});
    e.run_frames(2);
    in.push_focus_lost();
    e.run_frames(1);
    e.remove_service(&rec);
  }
  app::Recording r;
  std::string why;
  ASSERT_TRUE(app::read_recording(path, r, why)) << why;
  EXPECT_EQ(r.seed, 5u);
  EXPECT_EQ(r.end_frame, 6u);
  Engine e;
  app::InputReplayer play(e, r);
  e.add_service(&play);
  play.prime();
  const Input& in = e.input();
  for (int f = 0; f < 3; ++f) {
    e.frame(play.next_dt());
    EXPECT_FALSE(in.key(Key::Space)) << f;
  }
  e.frame(play.next_dt());  // frame 4: what was given after frame 3
  EXPECT_TRUE(in.key_down(Key::Space));
  EXPECT_TRUE(in.mouse_button_down());
  EXPECT_EQ(in.mouse_position(), (Vec2{100, 200}));
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].id, 7);
  EXPECT_TRUE(in.pad_connected());
  EXPECT_TRUE(in.pad_button(PadButton::A));
  EXPECT_EQ(in.pad_stick(), (Vec2{0.25f, 0.75f}));
  EXPECT_EQ(in.joystick_override(), (std::optional<Vec2>(Vec2{0.5f, -1})));
  EXPECT_FALSE(in.focus_lost());
  e.run_frames(2);
  EXPECT_TRUE(in.focus_lost());
  EXPECT_TRUE(play.done());
  e.remove_service(&play);
}

TEST_F(Replay, BadRecordingsAreRefusedByLine) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"", "empty"},
      {"hello\n", "not a totemwood input record"},
      {"totemwood-input 1\nseed 1\nscene Menu\n5 key down Enter\n", "no end line"},
      {"totemwood-input 1\nseed 1\n9 key down Enter\n5 end\n", ":4: frames go backwards"},
      {"totemwood-input 1\n3 wiggle\n4 end\n", ":2: unknown event 'wiggle'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = (dir / "bad.rec").string();
    std::ofstream(path) << c.text;
    app::Recording r;
    std::string why;
    EXPECT_FALSE(app::read_recording(path, r, why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST_F(Replay, TheCommittedShortGameReplaysToItsGoldenState) {
  const std::string rec = source_dir() + "/tests/golden/short_game.rec";
  const std::string golden = source_dir() + "/tests/golden/short_game.golden";
  Engine engine;
  std::string out;
  ASSERT_EQ(run(engine, {"--replay", rec}, out), 0);
  const std::vector<std::string> lines = replay_lines(out);
  ASSERT_FALSE(lines.empty());
  const char* update = std::getenv("TW_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream f(golden);
    for (const std::string& l : lines) f << l << "\n";
    GTEST_SKIP() << "wrote " << golden;
  }
  std::ifstream f(golden);
  ASSERT_TRUE(f) << golden << " is missing (TW_UPDATE_GOLDEN=1 writes it)";
  std::vector<std::string> want;
  for (std::string l; std::getline(f, l);)
    if (!l.empty()) want.push_back(l);
  EXPECT_EQ(lines, want);
  // It is the game it says: night 1, its first totem down, nothing else yet.
  EXPECT_EQ(lines.front().rfind("replay: scene Gameplay", 0), 0u) << lines.front();
  EXPECT_NE(out.find("replay: totems 1/5"), std::string::npos);
}

}  // namespace
