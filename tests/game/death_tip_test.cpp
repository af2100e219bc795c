// The death picture screen: the real "DeathTip" scene for each stored kill code, the way home,
// and the picture manager's two ways of showing a picture on a small scene of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "progression/sprite_scene_manager.hpp"
#include "scenes/death_tip_scene.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Object names looked up in the built scene. A picture under a name that is not listed here would
// escape shown(), so a new picture needs an entry.
const char* const kPictures[] = {"DogDeath", "GiantDeath", "TrapDeath"};

struct DeathTip : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    register_death_tip_scene(engine);
    engine.register_scene("BedRoom", [](tw::Scene&) {});
  }
  // The store is reached through a global pointer, and mem is destroyed with the fixture, even
  // before engine; clearing the pointer here keeps it from dangling.
  void TearDown() override { tw::set_prefs(nullptr); }

  // Clears the log first, so logged() and lines() see only what this opening wrote, then runs one
  // frame so the screen has started. A failed ASSERT_TRUE leaves this helper only, not the calling
  // test.
  void open() {
    tw::log_clear();
    ASSERT_TRUE(engine.load_now("DeathTip"));
    engine.frame(kFrame);
  }
  // Adding 0.5 rounds to the nearest frame: 1.1 s gives 66 frames even if the division lands just
  // under 66.
  void seconds(double t) { engine.run_frames(static_cast<int>(t / kFrame + 0.5), kFrame); }
  // The pictures shown, by object name.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const char* name : kPictures) {
      tw::GameObject* g = engine.scene()->find(name, true);
      if (g && g->active_in_hierarchy()) out.push_back(name);
    }
    return out;
  }
  std::vector<std::string> lines(tw::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : tw::log_lines())
      if (l.level == level) out.push_back(l.text);
    return out;
  }
  bool logged(const std::string& text) const {
    for (const auto& l : tw::log_lines())
      if (l.text == text) return true;
    return false;
  }
  // Seconds from now until the scene fade starts (limit if it never does).
  double until_fade(double limit) {
    // Adds up the frame steps fed to the engine, so a changed time scale does not alter the count.
    // The fade is checked before the first step: one already running gives 0.
    double t = 0;
    while (!tw::scene_fade().busy() && t < limit) {
      engine.frame(kFrame);
      t += kFrame;
    }
    return t;
  }
};

TEST_F(DeathTip, EachKillCodeShowsItsOwnPictureForTenSecondsThenGoesHome) {
  struct Case {
    bool stored;
    int code;
    const char* picture;
    const char* line;
  };
  const Case cases[] = {
      {false, 0, "DogDeath", "dogDeath : opened"},  // a fresh store
      {true, 0, "DogDeath", "dogDeath : opened"},   // torn by the dogs
      {true, 1, "DogDeath", "dogDeath : opened"},   // the test key
      {true, 2, "GiantDeath", "giantDeath : opened"}, {true, 3, "TrapDeath", "trapDeath : opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? "deathScene " + std::to_string(c.code) : std::string("no deathScene"));
    // Without this the first case could find a code in the store and would no longer test a
    // missing one.
    mem.delete_all();
    if (c.stored) mem.set_int("deathScene", c.code);
    open();
    EXPECT_EQ(shown(), std::vector<std::string>{c.picture});
    EXPECT_TRUE(logged(c.line));
    EXPECT_TRUE(lines(tw::LogLevel::Warning).empty());
    const double waited = until_fade(20);
    // The tolerance of 0.05 s is three frames.
    EXPECT_NEAR(waited, 10.0, 0.05);
    EXPECT_EQ(tw::scene_fade().color().a, 1);
    seconds(1.1);
    EXPECT_EQ(engine.scene_name(), "BedRoom");
    // The next case must start with no fade running, or until_fade() would return 0 at once.
    seconds(1.1);  // the fade back in ends
  }
}

TEST_F(DeathTip, TheTenSecondsAreGameTime) {
  mem.set_int("deathScene", 2);
  open();
  // At half speed ten game seconds need twenty seconds of frames; a wait in real time would end
  // near 10 and fail.
  engine.time().set_time_scale(0.5f);
  EXPECT_NEAR(until_fade(30), 20.0, 0.1);
  engine.time().set_time_scale(1);
}

TEST_F(DeathTip, ThreeThousandAndAboveGoStraightHome) {
  // 3000 is the lowest code that skips the wait; the next test takes 2999 from the other side of
  // the limit.
  for (int code : {3000, 123456}) {
    SCOPED_TRACE(code);
    mem.set_int("deathScene", code);
    open();
    EXPECT_TRUE(tw::scene_fade().busy()) << "no 10 s wait";
    EXPECT_TRUE(shown().empty());
    seconds(1.1);
    EXPECT_EQ(engine.scene_name(), "BedRoom");
    seconds(1.1);
  }
}

// A hand-edited store: no such picture. Nothing is shown, one warning, home after the usual wait.
TEST_F(DeathTip, AStoredCodeWithNoPictureShowsNoneAndStillGoesHome) {
  // Just under the straight-home limit, one past the last code with a picture (3), and a negative.
  for (int code : {2999, 4, -1}) {
    SCOPED_TRACE(code);
    mem.set_int("deathScene", code);
    open();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(lines(tw::LogLevel::Warning).size(), 1u);
    // A missing picture is a different case from a picture that exists but has no name, which logs
    // this line.
    EXPECT_FALSE(logged("SpriteScene has no name"));
    EXPECT_NEAR(until_fade(20), 10.0, 0.05);
    seconds(1.1);
    EXPECT_EQ(engine.scene_name(), "BedRoom");
    seconds(1.1);
  }
}

// The manager alone: pictures hidden at creation, a nameless picture, the hiding overload.
struct Manager : ::testing::Test {
  tw::Engine engine;
  tw::Scene* s = nullptr;
  SpriteSceneManager* sm = nullptr;
  std::vector<tw::GameObject*> pictures;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    engine.register_scene("Next", [](tw::Scene&) {});
    s = &engine.load_empty("Pictures");
    for (const char* n : {"first", "second"}) pictures.push_back(&s->create_object(n));
    sm = &s->create_object("Manager").add_component<SpriteSceneManager>();
    // Index 0 is "first" and index 1 "second". Both lists are filled before load(), so the manager
    // has its pictures when the scene starts and can hide them.
    for (tw::GameObject* p : pictures) sm->spriteScenes.emplace_back(p);
    sm->spriteScenesName = {SpriteSceneManager::sceneName::trapDeath};  // the second has no name
    s->load();
    engine.frame(kFrame);
  }
  void seconds(double t) { engine.run_frames(static_cast<int>(t / kFrame + 0.5), kFrame); }
};

TEST_F(Manager, PicturesStartHiddenAndANamelessOneIsShownLikeAnyOther) {
  EXPECT_FALSE(pictures[0]->active_self());
  EXPECT_FALSE(pictures[1]->active_self());
  // The name list has one entry, so index 1 is a valid picture without a name.
  sm->ShowSpriteScene(1, "Next", 2);
  EXPECT_TRUE(pictures[1]->active_self());
  // back() on an empty log would be undefined, so the test stops here first.
  ASSERT_FALSE(tw::log_lines().empty());
  EXPECT_EQ(tw::log_lines().back().text, "SpriteScene has no name");
  // Brackets the 2 s wait: no fade after 1.9 s (114 frames), a fade by 2.1 s (126).
  seconds(1.9);
  EXPECT_FALSE(tw::scene_fade().busy());
  seconds(0.2);
  EXPECT_TRUE(tw::scene_fade().busy());
  EXPECT_TRUE(pictures[1]->active_self()) << "a scene change does not hide the picture";
}

TEST_F(Manager, TheHidingOverloadHidesAfterItsTimeAndChangesNoScene) {
  sm->ShowSpriteScene(0, true, 1.5f);
  EXPECT_TRUE(pictures[0]->active_self());
  EXPECT_EQ(tw::log_lines().back().text, "trapDeath : opened");
  // The 1.5 s limit is 90 frames: still shown after 84, hidden by 96.
  seconds(1.4);
  EXPECT_TRUE(pictures[0]->active_self());
  seconds(0.2);
  EXPECT_FALSE(pictures[0]->active_self());

  sm->ShowSpriteScene(1, false, 0.5f);  // shown for good
  // Twice the time passed in, so a picture hidden despite the false would be caught.
  seconds(1);
  EXPECT_TRUE(pictures[1]->active_self());
  EXPECT_FALSE(tw::scene_fade().busy());
  // Only indices 0 and 1 exist. The picture shown before must stay as it was.
  sm->ShowSpriteScene(7, true, 0.5f);  // no such picture: a warning, nothing else
  seconds(1);
  EXPECT_EQ(tw::log_lines().back().level, tw::LogLevel::Warning);
  EXPECT_TRUE(pictures[1]->active_self());
}

}  // namespace
