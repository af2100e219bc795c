// The console on the real runtime: scripts against the "ConsoleTest" scene, checked by exit
// code and output.
#include "app/lib/console.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "scenes/test_scenes.hpp"

using namespace tw;

namespace {

struct Outcome {
  int code = -1;
  int failures = 0;
  std::string out, err;
};

struct ConsoleFixture : ::testing::Test {
  Engine engine;
  Prefs store;  // in memory
  void SetUp() override {
    log_set_echo(false);
    set_prefs(&store);
    register_test_scenes(engine);
    engine.load_now("ConsoleTest");
  }
  void TearDown() override { set_prefs(nullptr); }
  Outcome run(const std::string& script, const ConsoleHost& host = {}) {
    std::ostringstream out, err;
    ConsoleResult r = run_console(engine, script, "test.tws", out, err, host);
    return {r.exit_code, r.failures, out.str(), err.str()};
  }
  ConsoleProbe* probe() {
    GameObject* g = engine.scene()->find("Probe");
    return g ? g->get_component<ConsoleProbe>() : nullptr;
  }
};

}  // namespace

TEST_F(ConsoleFixture, FailedExpectationReportsLineAndValuesAndTheRunGoesOn) {
  Outcome r =
      run("frames 1\n"
          "expect Probe ConsoleProbe count == 3   # wrong on purpose\n"
          "call Probe ConsoleProbe Bump\n"
          "expect Probe ConsoleProbe count == 1\n"
          "expect Probe ConsoleProbe offset == (1, 3)\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.failures, 2);
  EXPECT_NE(r.out.find("FAIL 2: Probe ConsoleProbe count == 3 / 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FAIL 5: Probe ConsoleProbe offset == (1, 3) / (1, 2)\n"), std::string::npos) << r.out;
  EXPECT_EQ(probe()->count, 1);  // lines after a failure still ran
}

TEST_F(ConsoleFixture, AllPassingIsExitZeroWithNoOutputButPrints) {
  Outcome r =
      run("# only a comment\n\n  frames 2  \nprint Probe ConsoleProbe mode\nexpect Probe ConsoleProbe mode == Idle\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Probe ConsoleProbe mode = Idle\n");
}

// A malformed line anywhere stops the script before anything runs.
TEST_F(ConsoleFixture, BadLinesAreExitTwoNamingTheLineAndNothingRuns) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"frames", "expected: frames N"},
      {"frames -1", "at least 0"},
      {"frames two", "whole number"},
      {"advance soon", "must be a number"},
      {"advance 1e12", "0 to 86400"},
      {"frames 99999999999", "at most"},
      {"timescale -1", "0 to 100"},
      {"timescale 1e19", "0 to 100"},
      {"touch begin 2147483648 1 1", "at most 2147483647"},
      {"key press Space", "down, up or tap"},
      {"key tap Spacebar", "unknown key 'Spacebar'"},
      {"expect Probe ConsoleProbe count =< 3", "unknown comparison '=<'"},
      {"expect Probe ConsoleProbe count", "expected: expect OBJECT"},
      {"expect-log \"unterminated", "unterminated quote"},
      {"expect-log two words", "expected: expect-log"},
      {"expect-active Probe yes", "true or false"},
      {"expect-count Crate == many", "whole number"},
      {"expect-pref Level < missing", "only with == and !="},
      {"load NoSuchScene", "no scene \"NoSuchScene\""},
      {"joystick 2 0", "-1..1"},
      {"pref int Level 1.5", "whole number"},
      {"pref forget Level", "unknown pref command"},
      {"mouse click 1 2", "down or up"},
      {"touch begin 0 5", "expected: touch begin|move"},
  };
  for (const auto& c : cases) {
    std::string script = std::string("call Probe ConsoleProbe Bump\nframes 1\n") + c.line + "\n";
    Outcome r = run(script);
    EXPECT_EQ(r.code, 2) << c.line;
    EXPECT_NE(r.err.find("test.tws:3: error: "), std::string::npos) << c.line << " -> " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << " -> " << r.err;
    EXPECT_EQ(probe()->count, 0) << c.line << ": lines ran before the check";
  }
}

// Lines that are well formed but cannot be carried out stop the run where they are.
TEST_F(ConsoleFixture, LinesThatCannotBeCarriedOutStopTheRunWithExitTwo) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"set Nobody ConsoleProbe count 1", "no object 'Nobody'"},
      {"set Probe Rigidbody2D mass 1", "has no component Rigidbody2D"},
      {"set Probe ConsoleProbe lives 1", "has no field 'lives'"},
      {"set Probe ConsoleProbe count many", "is not a value for field 'count'"},
      {"set Probe ConsoleProbe mode Sleeping", "not a value of field 'mode' (Idle, Busy, Done)"},
      {"set Probe ConsoleProbe crates null", "is a list"},
      {"set Probe Transform lossyScale (2, 2, 2)", "read only"},
      {"call Probe ConsoleProbe Explode", "no operation 'Explode'"},
      {"click Probe", "has no component Button"},
      {"print Probe ConsoleProbe nothing", "has no field 'nothing'"},
      {"expect Probe ConsoleProbe flag < true", "only with == and !="},
      {"expect Probe ConsoleProbe mode == Sleeping", "not a value of field 'mode'"},
      {"expect Probe ConsoleProbe offset == (1, 2, 3, 4)", "expected (x, y)"},
      {"expect Probe ConsoleProbe count == lots", "must be a number"},
      {"touch end 4", "touch 4 has not begun"},
  };
  for (const auto& c : cases) {
    Outcome r = run(std::string("frames 1\n") + c.line + "\ncall Probe ConsoleProbe Bump\n");
    EXPECT_EQ(r.code, 2) << c.line;
    EXPECT_NE(r.err.find("test.tws:2: error: "), std::string::npos) << c.line << " -> " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << " -> " << r.err;
    EXPECT_EQ(probe()->count, 0) << c.line << ": the run went on after the error";
  }
}

// Each kind of expectation, once holding and once failing.
TEST_F(ConsoleFixture, EveryExpectationCanFail) {
  const struct {
    const char* holds;
    const char* fails;
    const char* found;
  } cases[] = {
      {"expect Probe ConsoleProbe speed == 1.50005", "expect Probe ConsoleProbe speed == 1.5002", "/ 1.5"},
      {"expect Probe ConsoleProbe speed >= 1.5", "expect Probe ConsoleProbe speed > 1.5", "/ 1.5"},
      {"expect Probe ConsoleProbe speed < 1.6", "expect Probe ConsoleProbe speed <= 1.4", "/ 1.5"},
      {"expect Probe ConsoleProbe flag == false", "expect Probe ConsoleProbe flag != false", "/ false"},
      {"expect Probe ConsoleProbe label == \"probe\"", "expect Probe ConsoleProbe label == \"probes\"", "/ \"probe\""},
      {"expect Probe ConsoleProbe tint == (1, 0.5, 0.25, 1)", "expect Probe ConsoleProbe tint == (1, 0.5, 0.25, 0.9)",
       "/ (1, 0.5, 0.25, 1)"},
      {"expect Probe ConsoleProbe mode != Done", "expect Probe ConsoleProbe mode == Done", "/ Idle"},
      {"expect Probe ConsoleProbe target == Crate", "expect Probe ConsoleProbe target == null", "/ Crate"},
      {"expect-count Nobody == 0", "expect Nobody ConsoleProbe count == 0", "/ no object 'Nobody'"},
      {"expect Probe/arm Transform position == (0.5, 0)", "expect Probe/arm Transform position == (0.4, 0)",
       "/ (0.5, 0, 0)"},
      {"expect-scene ConsoleTest", "expect-scene Menu", "/ scene ConsoleTest"},
      {"expect-timescale == 1", "expect-timescale < 1", "/ 1"},
      {"expect-volume <= 1", "expect-volume == 0", "/ 1"},
      {"expect-count Crate == 3", "expect-count Crate == 4", "/ 3"},
      {"expect-count-all tag:Crate == 4", "expect-count tag:Crate == 4", "/ 3"},
      {"expect-count type:ConsoleProbe == 1", "expect-count type:Probe == 1", "/ 0"},
      {"expect-active Probe true", "expect-active Probe false", "/ true"},
      {"expect-pref Level == missing", "expect-pref Level == 0", "/ missing"},
      {"expect-no-log \"never written\"", "expect-log \"never written\"", "/ none in"},
  };
  for (const auto& c : cases) {
    Outcome ok = run(std::string("frames 1\n") + c.holds + "\n");
    EXPECT_EQ(ok.code, 0) << c.holds << " -> " << ok.out << ok.err;
    Outcome bad = run(std::string("frames 1\n") + c.fails + "\n");
    EXPECT_EQ(bad.code, 1) << c.fails << " -> " << bad.out << bad.err;
    EXPECT_NE(bad.out.find("FAIL 2: "), std::string::npos) << c.fails << " -> " << bad.out;
    EXPECT_NE(bad.out.find(c.found), std::string::npos) << c.fails << " -> " << bad.out;
  }
}

// expect-log looks at lines since the previous expect-log; expect-no-log does not move it.
TEST_F(ConsoleFixture, LogExpectationsLookSinceThePreviousExpectLog) {
  log("written before the script");
  Outcome r =
      run("expect-no-log \"before the script\"\n"
          "call Probe ConsoleProbe Shout\n"
          "expect-no-log \"shout 1\"\n"
          "expect-log \"ConsoleProbe: shout 0\"\n"
          "expect-log \"ConsoleProbe: shout 0\"\n"  // already seen: fails
          "call Probe ConsoleProbe Shout\n"
          "expect-no-log \"a # inside quotes\"\n"
          "expect-log \"shout\"\n");
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.failures, 1) << r.out;
  EXPECT_NE(r.out.find("FAIL 5: log \"ConsoleProbe: shout 0\" / none in 0 lines"), std::string::npos) << r.out;
}

TEST_F(ConsoleFixture, KeyTapIsDownForOneFrameAndOneFixedStep) {
  Outcome r = run("frames 1\nkey tap Space\nframes 5\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(probe()->spaceDowns, 1);
  EXPECT_EQ(probe()->fixedSpaceDowns, 1);
  EXPECT_FALSE(probe()->spaceHeld);
  EXPECT_EQ(probe()->updates, 7);
}

TEST_F(ConsoleFixture, AdvanceRunsWholeFramesOfASixtiethUntilTheTimeHasPassed) {
  const struct {
    const char* seconds;
    int frames;
  } cases[] = {{"0", 0}, {"0.5", 30}, {"1", 60}, {"0.001", 1}, {"0.0167", 2}};
  for (const auto& c : cases) {
    std::uint64_t before = engine.time().frame_count();
    Outcome r = run(std::string("advance ") + c.seconds + "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(engine.time().frame_count() - before, static_cast<std::uint64_t>(c.frames)) << c.seconds;
  }
}

TEST_F(ConsoleFixture, PreferenceCommandsGoToTheGlobalStoreWithTheirTypes) {
  Outcome r =
      run("pref int Level 2\npref float Sprintbonus 1.5\npref int Souls 9\npref delete Souls\n"
          "expect-pref Level == 2\nexpect-pref Sprintbonus == 1.5\nexpect-pref Souls == missing\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(store.get_int("Level"), 2);
  EXPECT_FLOAT_EQ(store.get_float("Sprintbonus"), 1.5f);
  EXPECT_EQ(store.get_float("Level", -1), -1);  // still an int
  EXPECT_FALSE(store.has_key("Souls"));
  Outcome c = run("pref clear\nexpect-pref Level != missing\n");
  EXPECT_EQ(c.code, 1);
  EXPECT_EQ(store.size(), 0u);
}

TEST_F(ConsoleFixture, ScreenshotGoesThroughTheHostAndFailsWithoutOne) {
  Outcome none = run("screenshot /tmp/never.png\n");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.out.find("FAIL 1: screenshot /tmp/never.png / no renderer"), std::string::npos) << none.out;
  std::string asked;
  ConsoleHost host;
  host.screenshot = [&](const std::string& path, std::string&) {
    asked = path;
    return true;
  };
  Outcome ok = run("screenshot shot.png\n", host);
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(asked, "shot.png");
}

// A script that is not a readable file is an error with the reason, never an empty script
// (a folder) or a wait for good (a pipe).
TEST_F(ConsoleFixture, ScriptThatCannotBeReadIsExitTwoWithTheReason) {
  std::string tmpl = ::testing::TempDir() + "tw_console_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string pipe = tmpl + "/pipe.tws";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"/nonexistent/script.tws", "No such file or directory"},
      {tmpl, "Is a directory"},
      {pipe, "named pipe"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    ::alarm(20);
    ConsoleResult r = run_console_file(engine, c.path, out, err);
    ::alarm(0);
    EXPECT_EQ(r.exit_code, 2) << c.path;
    EXPECT_NE(err.str().find(c.path + ": error: cannot read the script"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
  }
  ::unlink(pipe.c_str());
  ::rmdir(tmpl.c_str());
}
