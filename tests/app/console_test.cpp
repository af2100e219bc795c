// The console on the real runtime: scripts against the "ConsoleTest" scene, checked by exit
// code and output.
#include "app/lib/console.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "play/game_settings.hpp"
#include "scenes/test_scenes.hpp"

using namespace tw;

namespace {

// What one script run left behind, with both streams copied to text. The tests expect code 0 when
// everything held, 1 when an expectation failed and 2 when the script could not be run to its end.
struct Outcome {
  int code = -1;
  int failures = 0;
  std::string out, err;
};

// Gives each test a newly loaded ConsoleTest scene over an in-memory preference store. The scene
// outlives a single run, so several scripts in one test build on each other's changes. TearDown
// detaches the store from the global pointer before the member is destroyed.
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
  // The script is named test.tws, which is why errors are looked for as "test.tws:LINE:". Without
  // a host argument the console gets a default one with no screenshot function set.
  Outcome run(const std::string& script, const ConsoleHost& host = {}) {
    std::ostringstream out, err;
    ConsoleResult r = run_console(engine, script, "test.tws", out, err, host);
    return {r.exit_code, r.failures, out.str(), err.str()};
  }
  // Looked up anew on each call, because a script's load replaces the scene and a kept pointer
  // would dangle. Null when there is no scene object named Probe or it lacks the component.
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
  // A failure line holds the script line, the expectation as written without its comment, and the
  // value found after the slash.
  EXPECT_NE(r.out.find("FAIL 2: Probe ConsoleProbe count == 3 / 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FAIL 5: Probe ConsoleProbe offset == (1, 3) / (1, 2)\n"), std::string::npos) << r.out;
  EXPECT_EQ(probe()->count, 1);  // lines after a failure still ran
}

TEST_F(ConsoleFixture, AllPassingIsExitZeroWithNoOutputButPrints) {
  // The script mixes a comment, an empty line and an indented command with stray spaces, none of
  // which may cause an error or output. The passing expectation is silent too, so the printed line
  // is the whole output.
  Outcome r =
      run("# only a comment\n\n  frames 2  \nprint Probe ConsoleProbe mode\nexpect Probe ConsoleProbe mode == Idle\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Probe ConsoleProbe mode = Idle\n");
}

// A malformed line anywhere stops the script before anything runs.
TEST_F(ConsoleFixture, BadLinesAreExitTwoNamingTheLineAndNothingRuns) {
  // The message is a fragment of the expected error text. Several values sit just past a limit or
  // a type: 2147483648 is one more than the largest 32-bit signed integer, and 1.5 is a number but
  // not a whole one.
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
      {"move Ball 1", "expected: move OBJECT X Y"},
      {"move Ball to", "expected: move OBJECT X Y"},
      {"load ConsoleTest with Probe ConsoleProbe count", "with OBJECT COMPONENT FIELD VALUE"},
      {"load ConsoleTest and Probe ConsoleProbe count 1", "expected 'with'"},
      {"pref reload now", "expected: pref reload"},
      {"settings", "expected: settings reset"},
      {"settings forget", "unknown settings command 'forget'"},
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
  // These mistakes show only against the live scene. "frames two" is refused by the check
  // beforehand, but "count many" is known to be wrong only once the object, its component and the
  // type of the field have been found.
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
      {"expect Ball Animator param.jump == true", "no parameter 'jump' (rolling, bounces, spin, kick)"},
      {"set Ball AudioSource playing true", "'playing' is read only"},
      {"set Ball SpriteRenderer sprite \"black\"", "'sprite' is read only"},
      {"expect Probe ConsoleProbe count.x == 1", "'count' is not a vector or a colour"},
      {"expect Probe ConsoleProbe offset.z == 1", "'z' is not an axis of field 'offset'"},
      {"call Probe ConsoleProbe Add", "argument 'n' is missing"},
      {"call Probe ConsoleProbe Add 1 2 true Idle x extra", "takes 5 arguments, got 6"},
      {"call Probe ConsoleProbe Add one", "argument 'n' must be a whole number"},
      {"call Probe ConsoleProbe Add 1 2 maybe", "argument 'loud' must be true or false"},
      {"call Probe ConsoleProbe Add 1 2 true Sleeping", "not a value of field 'm' (Idle, Busy, Done)"},
      {"call Probe ConsoleProbe Bump 3", "ConsoleProbe.Bump takes no arguments"},
      {"move Nobody 1 2", "no object 'Nobody'"},
      {"move Ball to Nobody", "no object 'Nobody'"},
      {"load ConsoleTest with Nobody ConsoleProbe count 1", "no object 'Nobody'"},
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
  // Both expectations of a row look at the same kind of value, and found is what the failure must
  // print. The first row brackets the tolerance for decimals: against 1.5, a difference of 0.00005
  // passes and one of 0.0002 fails. An expect on an object that does not exist is a failure with
  // exit code 1, whereas a set on it stops the script with 2. A missing preference also differs
  // from one holding 0.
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
      {"expect Ball Transform position.x == 3", "expect Ball Transform position.x < 3", "/ 3"},
      {"expect Probe ConsoleProbe tint.b == 0.25", "expect Probe ConsoleProbe tint.b == 0.5", "/ 0.25"},
      {"expect Ball Animator param.spin == 0.5", "expect Ball Animator param.spin > 0.5", "/ 0.5"},
      {"expect Ball Animator param.rolling == false", "expect Ball Animator param.rolling == true", "/ false"},
      {"expect Ball Animator state == \"rest\"", "expect Ball Animator state == \"roll\"", "/ \"rest\""},
      {"expect Ball AudioSource playing == false", "expect Ball AudioSource playing == true", "/ false"},
      {"expect Ball SpriteRenderer sprite == \"white\"", "expect Ball SpriteRenderer sprite == \"black\"",
       "/ \"white\""},
      {"expect Ball Animator enabled == true", "expect Ball Animator enabled == false", "/ true"},
      {"expect-count Ball/AudioSource == 1", "expect-count Ball/AudioSource == 0", "/ 1"},
      {"expect-count Probe/arm == 1", "expect-count Probe/Animator == 1", "/ 0"},
  };
  for (const auto& c : cases) {
    // All rows run in one scene, with frames passing in between, so they rely on values that stay
    // put while the scene runs.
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
  // Logged before the run begins, so the script's first line must not find it: the search starts
  // at the script's own start, not at the beginning of the log.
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
  // Checked apart from the per-frame count, because frames and fixed steps are separate callbacks
  // and a tap could be missed or seen twice by one of them.
  EXPECT_EQ(probe()->fixedSpaceDowns, 1);
  EXPECT_FALSE(probe()->spaceHeld);
  // 1 + 1 + 5 frames: the tap runs a frame of its own between the two frames commands.
  EXPECT_EQ(probe()->updates, 7);
}

TEST_F(ConsoleFixture, AdvanceRunsWholeFramesOfASixtiethUntilTheTimeHasPassed) {
  // The time is rounded up to whole frames. 0.5 s is exactly 30 frames, 0.001 s still costs one,
  // and 0.0167 s is slightly more than 1/60 s (0.016667), so it takes two.
  const struct {
    const char* seconds;
    int frames;
  } cases[] = {{"0", 0}, {"0.5", 30}, {"1", 60}, {"0.001", 1}, {"0.0167", 2}};
  for (const auto& c : cases) {
    // The engine keeps running from case to case, so the frames are counted as a difference.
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
  // Reading the int as a float gives back the default of -1, which shows that the command stored
  // it with its own type.
  EXPECT_EQ(store.get_float("Level", -1), -1);  // still an int
  EXPECT_FALSE(store.has_key("Souls"));
  // After the clear Level is missing, so the "!= missing" expectation has to fail; the exit code
  // of 1 is the proof that the clear worked.
  Outcome c = run("pref clear\nexpect-pref Level != missing\n");
  EXPECT_EQ(c.code, 1);
  EXPECT_EQ(store.size(), 0u);
}

// A script's run begins from a first start whatever the runs before it left in the settings.
TEST_F(ConsoleFixture, SettingsResetGoesBackToTheDefaultsAndAppliesThem) {
  SettingsStore kept;  // in memory
  set_settings(&kept);
  kept.values().access.brightnessSet = true;
  kept.values().access.exposure = 2;
  kept.values().textSpeed = TextSpeed::Fast;
  // Puts the exposure of 2 into force first. Without this the light_exposure check at the end
  // could pass on a value that had been 1 all along, even if the reset did not apply anything.
  kept.values().access.Apply();
  Outcome r = run("settings reset\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(kept.values().access.brightnessSet);
  EXPECT_FLOAT_EQ(kept.values().access.exposure, 1);
  EXPECT_EQ(kept.values().textSpeed, TextSpeed::Normal);
  EXPECT_FLOAT_EQ(light_exposure(), 1) << "applied";
  // Detached before kept goes out of scope, as the global pointer would otherwise refer to a
  // destroyed object in later tests.
  set_settings(nullptr);
}

TEST_F(ConsoleFixture, ScreenshotGoesThroughTheHostAndFailsWithoutOne) {
  // With no screenshot function in the host the line counts as a failed expectation, code 1, and
  // not as a script error, code 2.
  Outcome none = run("screenshot /tmp/never.png\n");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.out.find("FAIL 1: screenshot /tmp/never.png / no renderer"), std::string::npos) << none.out;
  std::string asked;
  ConsoleHost host;
  // Writes no picture: it notes the path and reports success, so the test can see that the path
  // arrives unchanged.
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
  // mkdtemp replaces the six X characters in place, so this has to be a writable string;
  // afterwards tmpl is the folder's real path and serves as the directory case.
  std::string tmpl = ::testing::TempDir() + "tw_console_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string pipe = tmpl + "/pipe.tws";
  // Nobody opens this pipe for writing, so a plain blocking open for reading would wait without
  // end.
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
    // The alarm guards against exactly that wait: if the call hangs on the pipe, SIGALRM ends the
    // test process after 20 seconds instead of blocking the whole run. It is cancelled as soon as
    // the call returns.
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

// What a script sees and writes beyond the component's own field list.
TEST_F(ConsoleFixture, EnabledFlagsAxesAnimatorParametersAndSoundsReadAndWrite) {
  // Setting a single axis must leave the others alone, so y becomes 2 while x stays 3 and z 0.5.
  // The second frame gives the animator an update in which to go from rest to roll. kick is still
  // true after that frame, and has to be cleared by the last set.
  Outcome r =
      run("frames 1\n"
          "set Ball SpriteRenderer enabled false\n"
          "set Ball Transform position.y 2\n"
          "set Probe ConsoleProbe offset.x 7\n"
          "set Ball Animator param.bounces 3\n"
          "set Ball Animator param.rolling true\n"
          "set Ball Animator param.kick true\n"
          "call Ball AudioSource play\n"
          "frames 1\n"
          "expect Ball Transform position == (3, 2, 0.5)\n"
          "expect Ball Animator state == \"roll\"\n"
          "expect Ball Animator param.bounces == 3\n"
          "expect Ball Animator param.kick == true\n"
          "expect Ball AudioSource playing == true\n"
          "set Ball AudioSource time 0.25\n"
          "expect Ball AudioSource time == 0.25\n"
          "call Ball AudioSource pause\n"
          "expect Ball AudioSource paused == true\n"
          "set Ball Animator param.kick false\n"
          "expect Ball Animator param.kick == false\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  GameObject* ball = engine.scene()->find("Ball");
  // Checked on the components themselves too, so the test does not depend on the console reading
  // back its own writes.
  EXPECT_FALSE(ball->get_component<SpriteRenderer>()->enabled());
  EXPECT_EQ(probe()->offset, Vec2(7, 2));
  EXPECT_EQ(ball->get_component<Animator>()->get_integer("bounces"), 3);
}

TEST_F(ConsoleFixture, CallPassesArgumentsOfEveryKindWithDefaultsForTheRest) {
  Outcome r = run("call Probe ConsoleProbe Add 3 2.5 true Busy \"two words\"\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(probe()->count, 3);
  EXPECT_FLOAT_EQ(probe()->speed, 2.5f);
  EXPECT_TRUE(probe()->flag);
  EXPECT_EQ(probe()->mode, ConsoleProbe::Mode::Busy);
  EXPECT_EQ(probe()->label, "two words");
  // count goes from 3 to 2, as Add adds to it. The other fields fall back to the defaults of the
  // omitted arguments and do not keep what the first call gave them.
  r = run("call Probe ConsoleProbe Add -1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(probe()->count, 2);
  EXPECT_FLOAT_EQ(probe()->speed, 1.0f);
  EXPECT_FALSE(probe()->flag);
  EXPECT_EQ(probe()->mode, ConsoleProbe::Mode::Idle);
  EXPECT_EQ(probe()->label, "");
  r = run("call Probe ConsoleProbe Add 0 1 false 2 bare\n");  // an enum by index, a bare string
  ASSERT_EQ(r.code, 0) << r.err;
  // Enum indices count from 0 in the order Idle, Busy, Done, so 2 is Done.
  EXPECT_EQ(probe()->mode, ConsoleProbe::Mode::Done);
  EXPECT_EQ(probe()->label, "bare");
}

// A move is a jump of the object and its body: a move the body was asked for before does not
// pull it back, and the body stays there through the next steps.
TEST_F(ConsoleFixture, MoveTakesTheObjectAndItsBodyThere) {
  GameObject* ball = engine.scene()->find("Ball");
  auto* body = ball->get_component<Rigidbody2D>();
  engine.run_frames(2);
  // Leaves a request pending that the next physics step would carry out; no frame runs between it
  // and the script's move.
  body->move_position({10, 10});
  // The command takes just x and y, so the ball keeps its depth of 0.5. The five frames give the
  // old request time to show itself if it had survived.
  Outcome r = run("move Ball 5 -1\nframes 5\nexpect Ball Transform position == (5, -1, 0.5)\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // The body's position is kept apart from the transform's, so both have to be checked; the small
  // tolerance allows for rounding in the physics.
  EXPECT_NEAR(body->position().x, 5, 1e-4);
  EXPECT_NEAR(body->position().y, -1, 1e-4);
  // Takes x and y from the crate at (0, 1) and again leaves the ball's own z of 0.5.
  r = run("move Ball to Crate\nframes 2\nexpect Ball Transform position == (0, 1, 0.5)\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(ConsoleFixture, LoadWithSetsFieldsBeforeTheCreateSteps) {
  // speedAtWake holds the speed the probe saw when it woke, so 4 shows that the field was set
  // before that and not after the load. The label contains the word "with" inside quotes, where it
  // must not start another override.
  Outcome r =
      run("load ConsoleTest with Probe ConsoleProbe speed 4 with Probe ConsoleProbe label \"a with b\" "
          "with Ball Transform position (1, 1)\n"
          "expect Probe ConsoleProbe speedAtWake == 4\n"
          "expect Probe ConsoleProbe label == \"a with b\"\n"
          "expect Ball Transform position == (1, 1)\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // The overrides belonged to that one load: a plain load brings back the scene's own 1.5.
  r = run("load ConsoleTest\nexpect Probe ConsoleProbe speedAtWake == 1.5\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

// `pref reload` reads the file again: what was not saved is gone, as after a restart.
TEST_F(ConsoleFixture, PrefReloadDropsWhatWasNotSaved) {
  // An array rather than a pointer to the literal, because mkdtemp writes the folder's final name
  // into it.
  char dir[] = "/tmp/tw_console_prefs_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/prefs.json";
  {
    // The inner block ends the file-backed store before its files are removed. The fixture's store
    // is put back first, so the global pointer does not outlive this one.
    Prefs file(path);
    set_prefs(&file);
    // Level 3 is saved, then 4 and Souls exist in memory alone; the reload must bring back 3 and
    // lose Souls.
    Outcome r =
        run("pref int Level 3\npref save\npref int Level 4\npref int Souls 2\npref reload\n"
            "expect-pref Level == 3\nexpect-pref Souls == missing\n");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    set_prefs(&store);
  }
  // rmdir removes only an empty folder, so the files that may lie beside the preferences go first.
  // Removing one that does not exist just fails without effect.
  std::remove(path.c_str());
  std::remove((path + ".bak").c_str());
  std::remove((path + ".lock").c_str());
  rmdir(dir);
}

// A collider field set from the console is in the physics world by the next step.
TEST_F(ConsoleFixture, SetOnAColliderFieldReachesThePhysicsWorld) {
  // The points follow from the ball standing at (3, 0). With radius 2 it reaches x = 5, so 4.5 is
  // inside and 5.5 outside. With the offset its centre moves to (3, -3), which leaves the old
  // centre empty.
  const struct {
    const char* line;
    Vec2 inside, outside;
    bool solid;
  } cases[] = {
      {"set Ball CircleCollider2D radius 2", {4.5f, 0}, {5.5f, 0}, true},
      {"set Ball CircleCollider2D offset (0, -3)", {3, -3}, {3, 0}, true},
      {"set Ball CircleCollider2D offset.y -3", {3, -3}, {3, 0}, true},
      {"set Ball CircleCollider2D isTrigger true", {3, 0}, {3, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Loaded again for each case, so that a radius or offset set by the case before does not shift
    // the points.
    engine.load_now("ConsoleTest");
    // The three frames before the change let the collider enter the physics world with its old
    // values, so the set has to alter a shape already in use.
    Outcome r = run(std::string("frames 3\n") + c.line + "\nframes 2\n");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    Scene& s = *engine.scene();
    Collider2D* ball = s.find("Ball")->get_component<Collider2D>();
    EXPECT_EQ(physics::overlap_point(s, c.inside), ball);
    EXPECT_EQ(physics::overlap_point(s, c.outside), nullptr);
    // Passing false leaves triggers out of the search: the ball is still found in the solid cases,
    // but not once isTrigger is set.
    EXPECT_EQ(physics::overlap_point(s, c.inside, false), c.solid ? ball : nullptr);
  }
}
