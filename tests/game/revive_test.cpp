// The revive offer with the player controller on a small night scene built in code, driven
// frame by frame on the real runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/gameplay_manager.hpp"
#include "play/movement.hpp"
#include "progression/revive_manager.hpp"
#include "scenes/death_tip_scene.hpp"
#include "scenes/placeholder_scenes.hpp"
#include "scenes/revive_bindings.hpp"
#include "world/dog.hpp"

namespace {

// Plays a player's death through to its two outcomes: the countdown runs out and the game goes
// home, or the button is clicked and play resumes. Each test starts from the scene that build()
// wires up. die() then causes a death, seconds() moves the clock on in steps of kStep, and a click
// or a direct call accepts the offer. The expected values follow from adding up the time since the
// death, so changing one seconds() call shifts every check after it. The preferences, the log and
// the audio volume are shared through the platform's global functions, not held by the scene.
constexpr double kStep = 0.02;

// The raw pointers lead into the Gameplay scene and are filled by build(). Once a test has moved
// on to another scene it reads just the engine, the store and the fade, and new checks there
// should do the same.
struct Offer : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* s = nullptr;
  movement* m = nullptr;
  ReviveManager* offer = nullptr;
  tw::Button* button = nullptr;
  tw::Text* countdown = nullptr;
  tw::Text* caption = nullptr;
  tw::Light2D* global = nullptr;
  tw::Light2D* lamp = nullptr;
  tw::Light2D* doomed = nullptr;  // destroyed during the offer
  tw::Light2D* unlit = nullptr;   // on an inactive object when the offer starts
  GameplayManager* manager = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    mem.set_int("Level", 2);
    register_placeholder_scenes(engine);
    register_death_tip_scene(engine);
    // An empty scene is enough here, because the tests look no further than the name of the scene
    // they reach.
    engine.register_scene("BedRoom", [](tw::Scene&) {});
    build();
  }
  void TearDown() override {
    // The store is a member of the fixture, so the global pointer to it must be cleared before the
    // fixture goes.
    tw::set_prefs(nullptr);
    // The offer turns the global volume down to 0, and a test may end before it is back up.
    tw::set_audio_volume(1);
  }

  tw::Light2D& add_light(const char* name, tw::LightType type, float intensity) {
    auto& light = s->create_object(name).add_component<tw::Light2D>();
    light.light_type = type;
    light.intensity = intensity;
    return light;
  }

  // Fills an empty scene and connects the offer, the player, the button and the manager before
  // load() is called. One frame then runs, so each test begins with a scene that has already been
  // through a frame.
  void build() {
    s = &engine.load_empty("Gameplay");
    auto& go = s->create_object("Player");
    go.tag = "Player";
    auto& body = go.add_component<tw::Rigidbody2D>();
    go.add_component<tw::CircleCollider2D>().set_radius(0.4f);
    go.add_component<tw::AudioSource>();
    auto& animator = go.add_component<tw::Animator>();
    m = &go.add_component<movement>();
    offer = &go.add_component<ReviveManager>();
    m->rb = &body;
    m->anim = &animator;
    m->maxLives = 3;
    m->speed = m->baseSpeed = 2;

    auto& canvas = s->create_object("Canvas");
    canvas.add_component<tw::Canvas>();
    auto& buttonGo = s->create_object("ReviveButton", &canvas);
    buttonGo.add_component<tw::RectTransform>();
    buttonGo.add_component<tw::Image>();
    button = &buttonGo.add_component<tw::Button>();
    auto& captionGo = s->create_object("Caption", &buttonGo);
    caption = &captionGo.add_component<tw::Text>();
    caption->text = "Revive";
    countdown = &s->create_object("Countdown", &canvas).add_component<tw::Text>();
    offer->countdownText = countdown;
    offer->reviveButton = button;
    offer->reviveButtonText = caption;
    offer->player = m;
    bind_revive_offer(*offer, *m);

    auto& managerGo = s->create_object("GameplayManager");
    manager = &managerGo.add_component<GameplayManager>();
    manager->player = m;
    bind_revive_button(*button, *m, *manager);
    // Stands in the scene so that the accepting test can see it gone once play resumes.
    auto& dog = s->create_object("Dog");
    dog.tag = "Dog";
    dog.add_component<Dog>();

    // The order of creation matters: the tests expect the global light at index 0 of the offer's
    // recorded intensities and the lamp at index 1.
    global = &add_light("Global Light", tw::LightType::Global, 0.3f);
    lamp = &add_light("Lamp", tw::LightType::Point, 1.5f);
    doomed = &add_light("Doomed", tw::LightType::Point, 0.8f);
    unlit = &add_light("Unlit", tw::LightType::Point, 2.0f);
    // Switched off before the first frame, so the offer should neither record nor dim it.
    unlit->game_object().set_active(false);
    s->load();
    engine.frame(kStep);
  }

  // Adding 0.5 rounds to the nearest whole frame, so a quotient that lands just under a whole
  // number does not lose one: 0.14 s gives 7 frames.
  void seconds(double t) { engine.run_frames(static_cast<int>(t / kStep + 0.5), kStep); }
  bool shown() const {
    return button->game_object().active_self() && countdown->game_object().active_self() &&
           caption->game_object().active_self();
  }
  // Not the opposite of shown(): with just some of the three parts active both return false, so a
  // half-hidden offer fails either check.
  bool hidden() const {
    return !button->game_object().active_self() && !countdown->game_object().active_self() &&
           !caption->game_object().active_self();
  }
  // Returns the wanted lines in the order they were logged, repeats included, so comparing the
  // result checks both order and count. The whole text must match.
  std::vector<std::string> lines_with(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const auto& l : tw::log_lines())
      for (const auto& w : wanted)
        if (l.text == w) out.push_back(w);
    return out;
  }
  // A giant's stomp, and the fixed step that handles it.
  void die() {
    m->death(2, "begin stomped");
    engine.frame(kStep);
  }
};

// A scene that forgets to bind the offer's end leaves the player dead for good: said plainly.
TEST_F(Offer, AnOfferRunningOutWithNothingBoundToItsEndIsReported) {
  // Clears the handler after build() has bound the offer, so everything else still works as in the
  // other tests.
  offer->onExpired = nullptr;
  tw::log_clear();
  die();
  // Just past the 7 s countdown.
  seconds(7.2);
  EXPECT_TRUE(hidden());
  int warned = 0;
  for (const auto& l : tw::log_lines())
    if (l.level == tw::LogLevel::Warning && l.text.find("nothing is bound to its end") != std::string::npos) ++warned;
  EXPECT_EQ(warned, 1);
  EXPECT_TRUE(lines_with({"Player rejected Revive"}).empty());
}

TEST_F(Offer, HiddenUntilADeathThenCountsDownAndRunsOut) {
  EXPECT_TRUE(hidden());
  tw::log_clear();
  die();
  EXPECT_TRUE(shown());
  EXPECT_EQ(countdown->text, "7");
  // Must stop the test on a mismatch, since the next lines index into the recorded intensities.
  ASSERT_EQ(offer->lights.size(), 3u);  // the inactive light is not among them
  EXPECT_FLOAT_EQ(offer->intensities[0], 0.3f);
  EXPECT_FLOAT_EQ(offer->intensities[1], 1.5f);

  seconds(0.5);
  // The lamp falls from 1.5 to 0 in one second, which is 0.03 a frame, so the tolerance allows for
  // one frame.
  EXPECT_NEAR(lamp->intensity, 0.75f, 0.04f);  // halfway down in real time
  // Removes a recorded light halfway through the dimming. Both the rest of the dimming and the
  // later restoring have to cope with its absence.
  s->destroy(doomed->game_object());
  seconds(0.6);
  EXPECT_FLOAT_EQ(lamp->intensity, 0);
  EXPECT_FLOAT_EQ(global->intensity, 0);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0);  // frozen one second after the death
  EXPECT_FLOAT_EQ(tw::audio_volume(), 0);

  // The label on real time, although the game stands still: 6 at 1.1 s ... 1 at 6.1 s.
  for (int left = 6; left >= 1; --left) {
    EXPECT_EQ(countdown->text, std::to_string(left));
    seconds(1);
  }
  // 7.1 s: final.
  EXPECT_TRUE(hidden());
  EXPECT_EQ(countdown->text, "");
  EXPECT_EQ(lines_with({"Revive Proposition", "Player Revived", "Player rejected Revive"}),
            (std::vector<std::string>{"Revive Proposition", "Player rejected Revive"}));
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  EXPECT_FLOAT_EQ(tw::audio_volume(), 1);
  EXPECT_TRUE(m->anim->enabled());
  // Restoring takes a second as well, counted from the end of the countdown.
  seconds(1);
  EXPECT_FLOAT_EQ(lamp->intensity, 1.5f);
  EXPECT_FLOAT_EQ(global->intensity, 0.3f);
  EXPECT_FLOAT_EQ(unlit->intensity, 2.0f);

  // Home 4 real seconds after the countdown's end, through the death picture.
  seconds(2.8);  // 10.9 s
  EXPECT_FALSE(tw::scene_fade().busy());
  // Now 11.1 s after the death, past the 7 s countdown and the 4 s wait.
  seconds(0.2);
  EXPECT_TRUE(tw::scene_fade().busy());
  seconds(1);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
  // The 2 that die() passes to death() comes back as the stored death scene.
  EXPECT_EQ(mem.get_int("deathScene"), 2);
  seconds(9);
  EXPECT_EQ(engine.scene_name(), "DeathTip");  // the giant's picture stays 10 s
  seconds(3);
  EXPECT_EQ(engine.scene_name(), "BedRoom");
  EXPECT_EQ(mem.get_int("Level"), 2);  // the night is played again
}

TEST_F(Offer, AcceptingAtThreeLeftRestoresTheLightsAndStopsTheCountdown) {
  tw::log_clear();
  die();
  // Four whole seconds are gone, so the label reads 7 - 4 = 3, and the dimming has long finished.
  seconds(4.5);
  ASSERT_EQ(countdown->text, "3");
  ASSERT_FLOAT_EQ(lamp->intensity, 0);
  button->click();
  EXPECT_TRUE(hidden());
  EXPECT_EQ(countdown->text, "");
  EXPECT_TRUE(m->reviveAccepted);
  EXPECT_TRUE(m->anim->enabled());

  // Play resumes 0.2 real seconds after the click, without the dogs.
  seconds(0.14);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0);
  EXPECT_EQ(m->playerState, movement::State::Death);
  EXPECT_NE(s->find("Dog"), nullptr);
  seconds(0.1);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  EXPECT_FLOAT_EQ(tw::audio_volume(), 1);
  EXPECT_EQ(m->playerState, movement::State::Move);
  EXPECT_FALSE(m->playerIsDead);
  EXPECT_EQ(s->find("Dog"), nullptr);

  seconds(0.26);  // half a second after the click
  EXPECT_NEAR(lamp->intensity, 0.75f, 0.04f);
  EXPECT_NEAR(global->intensity, 0.15f, 0.01f);
  seconds(0.6);
  EXPECT_FLOAT_EQ(lamp->intensity, 1.5f);
  EXPECT_FLOAT_EQ(global->intensity, 0.3f);

  // The countdown's end never comes.
  seconds(8);
  EXPECT_EQ(lines_with({"Revive Proposition", "Player Revived", "Player rejected Revive"}),
            (std::vector<std::string>{"Revive Proposition", "Player Revived"}));
  EXPECT_FALSE(tw::scene_fade().busy());
  EXPECT_EQ(engine.scene_name(), "Gameplay");
  EXPECT_TRUE(hidden());
}

TEST_F(Offer, AcceptingInTheFirstSecondStillEndsAtTheRecordedIntensities) {
  die();
  seconds(0.3);
  button->click();
  // Dimming and restoring both write until the dimming ends; the restoring ends last.
  seconds(1.2);
  EXPECT_FLOAT_EQ(lamp->intensity, 1.5f);
  EXPECT_FLOAT_EQ(global->intensity, 0.3f);
  EXPECT_FLOAT_EQ(doomed->intensity, 0.8f);
}

TEST_F(Offer, SecondDeathAfterAnAcceptedReviveIsFinalWithoutAnOffer) {
  die();
  seconds(2);
  button->click();
  seconds(1.2);
  ASSERT_EQ(m->playerState, movement::State::Move);
  // Drops the first offer's lines, so a proposition found below could come from the second death
  // alone.
  tw::log_clear();
  const float lit = lamp->intensity;

  die();
  EXPECT_TRUE(hidden());
  EXPECT_TRUE(lines_with({"Revive Proposition"}).empty());
  seconds(1.5);
  EXPECT_FLOAT_EQ(lamp->intensity, lit);  // no dimming either
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  // Now 4.1 s after the second death: with no countdown, the 4 s wait for home runs from the death
  // itself.
  seconds(2.6);
  EXPECT_TRUE(tw::scene_fade().busy());
  seconds(1);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
}

TEST_F(Offer, AcceptAfterTheOfferRanOutLeavesTheLightsAlone) {
  die();
  seconds(8.5);
  ASSERT_FLOAT_EQ(lamp->intensity, 1.5f);
  lamp->intensity = 0.9f;  // changed since, by whatever lights the scene
  // Called directly because the button is hidden by now. A restoring wrongly started here would
  // bring the lamp back to 1.5 within the 1.2 s that follow, and the fade home is not yet due.
  offer->ReviveAccepted();
  seconds(1.2);
  EXPECT_FLOAT_EQ(lamp->intensity, 0.9f);
  EXPECT_TRUE(hidden());
}

}  // namespace
