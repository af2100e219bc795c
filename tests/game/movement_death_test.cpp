// The player controller: death and kill codes, the end of a night, the revive offer as the
// controller sees it, the final walk and going to bed. On small scenes built in code, frame by
// frame on the real runtime.
#include "game/player_fixture.hpp"

namespace {

using player_test::kStep;
using player_test::Player;

// ---------------------------------------------------------------------------------------------
// Death, night end

TEST_F(Player, KillCodesStored) {
  struct Case {
    int code;
    const char* msg;
  } cases[] = {{1, "TestDeath"}, {2, "begin stomped"}, {3, ""}};
  for (const auto& c : cases) {
    build("Gameplay");
    m->death(c.code, c.msg);
    EXPECT_EQ(mem.get_int("deathScene"), c.code);
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(m->playerState, movement::State::Death);
    step();  // handled in the next step
    EXPECT_TRUE(m->playerIsDead);
    EXPECT_FALSE(m->dead);
  }
  // The test key.
  build("Gameplay");
  engine.input().push_key(tw::Key::Backspace, true);
  step();
  EXPECT_EQ(mem.get_int("deathScene"), 1);
  EXPECT_EQ(m->playerState, movement::State::Death);
}

TEST_F(Player, ABiteBeforeTheDeathIsHandledDoesNotUndoIt) {
  build("Gameplay");
  m->death(2, "begin stomped");
  m->GetHit(1, {1, 0}, 1);  // same frame
  step();
  EXPECT_TRUE(m->playerIsDead);
  EXPECT_EQ(m->playerState, movement::State::Death);
}

TEST_F(Player, ProgressLightWholeDegrees) {
  struct Case {
    int totems;
    std::vector<float> angles;
  } cases[] = {{5, {72, 144, 216, 288, 360}}, {7, {51, 102, 153, 204, 255, 306, 357}}};
  for (const auto& c : cases) {
    mem.set_int("Level", 1);
    build("Gameplay", [&](movement& pm) { pm.pages2 = c.totems; });
    for (float a : c.angles) {
      m->totemDestroyed();
      EXPECT_FLOAT_EQ(light->point_light_inner_angle, a);
      EXPECT_FLOAT_EQ(light->point_light_outer_angle, a);
    }
    EXPECT_EQ(m->playerState, movement::State::Freezed);  // the last one ended the night
  }
  // No totems set: the light stays shut and nothing ends the night.
  build("Gameplay");
  for (int i = 0; i < 5; ++i) m->totemDestroyed();
  EXPECT_FLOAT_EQ(light->point_light_outer_angle, 0);
  EXPECT_EQ(m->playerState, movement::State::Move);
}

TEST_F(Player, NightTwoEndsWithKillsStoredAndRewardsTwoRealSecondsLater) {
  mem.set_int("Level", 2);
  build("Gameplay", [&](movement& pm) { pm.pages2 = 1; });
  m->dogsKilled = 4;
  m->lives = 1;
  m->totemDestroyed();
  EXPECT_EQ(mem.get_int("DogsKilled"), 4);
  EXPECT_EQ(mem.get_int("Level"), 3);
  EXPECT_EQ(m->lives, 3);
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  engine.time().set_time_scale(0);  // the wait is real time
  engine.run_frames(98, kStep);
  EXPECT_FALSE(tw::scene_fade().busy());
  engine.run_frames(3, kStep);
  EXPECT_TRUE(tw::scene_fade().busy());
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "CountRewards");
}

TEST_F(Player, UKeyEndsTheNightAndPHeldEndsItOnce) {
  mem.set_int("Level", 1);
  build("Gameplay");
  engine.input().push_key(tw::Key::P, true);
  step(5);
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  EXPECT_EQ(mem.get_int("Level"), 2);  // once only: P is not read once frozen
  engine.input().push_key(tw::Key::P, false);

  mem.set_int("Level", 1);
  build("Gameplay");
  engine.input().push_key(tw::Key::U, true);
  step();
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  EXPECT_EQ(mem.get_int("Level"), 2);
}

TEST_F(Player, StoredNightOutsideTheTableIsClamped) {
  mem.set_int("Level", 9);
  build("Gameplay", [&](movement& pm) { pm.pages2 = 1; });
  m->totemDestroyed();
  EXPECT_TRUE(logged("stored night 9 is outside 1-4"));
  EXPECT_EQ(mem.get_int("DogsKilled"), 0);  // ended as night 4
  engine.run_frames(160, kStep);
  EXPECT_EQ(engine.scene_name(), "TheVoid");
}

TEST_F(Player, FinalDeathGoesThroughTheDeathPictureAfterFourRealSeconds) {
  build("Gameplay");
  m->maxLives = 5;
  m->lives = 1;
  m->PlayerDeath();
  EXPECT_EQ(m->lives, 5);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  engine.run_frames(199, kStep);
  EXPECT_FALSE(tw::scene_fade().busy());
  engine.run_frames(3, kStep);
  EXPECT_TRUE(tw::scene_fade().busy());
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
}

TEST_F(Player, DeathOutsideTheNightLogsOnceAndIsFinal) {
  build("BedRoom");
  tw::log_clear();
  engine.input().push_key(tw::Key::Backspace, true);
  step(3);
  int lines = 0;
  for (const auto& l : tw::log_lines()) lines += l.text.find("No revive offer") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(m->playerState, movement::State::Death);
  engine.run_frames(260, kStep);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
}

// ---------------------------------------------------------------------------------------------
// The revive offer, seen from the controller

struct Revive : Player {
  ReviveManager* offer = nullptr;
  void build_night(float attackSpeed = 1) {
    build("Gameplay", [&](movement& pm) {
      offer = &pm.game_object().add_component<ReviveManager>();
      offer->player = &pm;
      bind_revive_offer(*offer, pm);
      pm.attackSpeed = attackSpeed;
    });
  }
  // What the gameplay manager's respawn does 0.2 real seconds after the click.
  void resume() {
    m->playerState = movement::State::Move;
    m->playerIsDead = false;
    engine.time().set_time_scale(1);
    tw::set_audio_volume(1);
  }
  std::vector<std::string> lines_with(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const auto& l : tw::log_lines())
      for (const auto& w : wanted)
        if (l.text == w) out.push_back(w);
    return out;
  }
  // Real seconds stepped until pred holds (frames of 0.02 s, whatever the time scale).
  double real_until(const std::function<bool()>& pred, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
      if (pred()) return i * kStep;
      engine.frame(kStep);
    }
    return -1;
  }
};

TEST_F(Revive, OfferRunsOutFreezingFromOneSecondThenDeathPicture) {
  build_night();
  tw::log_clear();
  m->death(2, "begin stomped");
  step();  // handled: the offer starts
  EXPECT_NEAR(real_until([&] { return engine.time().time_scale() == 0; }, 100), 1.0, 0.05);
  EXPECT_FLOAT_EQ(tw::audio_volume(), 0);
  // The countdown ends 7 real seconds after the offer, 6 after the freeze.
  EXPECT_NEAR(real_until([&] { return engine.time().time_scale() == 1; }, 400), 6.0, 0.05);
  EXPECT_FLOAT_EQ(tw::audio_volume(), 1);
  EXPECT_EQ(lines_with({"Revive Proposition", "Player rejected Revive", "Player Revived"}),
            (std::vector<std::string>{"Revive Proposition", "Player rejected Revive"}));
  // The final death: the picture screen 4 real seconds after the countdown.
  EXPECT_NEAR(real_until([&] { return tw::scene_fade().busy(); }, 300), 4.0, 0.05);
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
}

TEST_F(Revive, AcceptingClearsAnInterruptedAttackAndASecondDeathIsFinal) {
  build_night(0.5f);  // circle on from 1.2 s to 2 s, locked for 2 s
  m->attackClicked();
  step(15);
  m->death(2, "begin stomped");
  step();
  real_until([&] { return engine.time().time_scale() == 0; }, 100);
  ASSERT_TRUE(axe->enabled());  // frozen in the hit window
  ASSERT_TRUE(m->isAttacking);
  engine.run_frames(150, kStep);  // 3 s into the freeze: 3 left on the countdown

  m->ReviveAccepted();
  EXPECT_TRUE(m->reviveAccepted);
  EXPECT_TRUE(logged("Player Revived"));
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0);  // until the respawn resumes play
  // The attack ended as its last steps would have.
  EXPECT_FALSE(axe->enabled());
  EXPECT_FALSE(m->isAttacking);
  EXPECT_FALSE(m->anim->get_bool("attack"));
  EXPECT_FLOAT_EQ(m->anim->speed, 1);
  EXPECT_TRUE(m->audioS->loop);
  // The offer's countdown and the freeze were stopped: nothing changes scene or time.
  engine.run_frames(10, kStep);
  resume();
  engine.run_frames(300, kStep);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  EXPECT_FALSE(tw::scene_fade().busy());
  EXPECT_FALSE(logged("Player rejected Revive"));
  EXPECT_EQ(m->playerState, movement::State::Move);
  m->attackClicked();
  EXPECT_TRUE(m->isAttacking);  // the weapon works again
  step(110);

  // A second death this night: no offer, the picture 4 real seconds later, footsteps removed.
  tw::log_clear();
  tw::Ref<tw::AudioSource> footsteps = m->audioS;
  m->death(3, "");
  step();
  EXPECT_FALSE(logged("Revive Proposition"));
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  step(16);
  EXPECT_FALSE(footsteps);
  EXPECT_NEAR(real_until([&] { return tw::scene_fade().busy(); }, 300), 4.0 - 17 * kStep, 0.05);
}

// Giants, bullets and dogs go on for the second before the freeze. A kill or bites on a player
// already dead must not start a second offer: it would record the half-dimmed lights as the
// ones to restore, and the night would stay dark after the revive.
TEST_F(Revive, KillsAndBitesOnAPlayerAlreadyDeadStartNoSecondOffer) {
  struct Case {
    const char* what;
    std::function<void(Revive&)> hurt;
  } cases[] = {
      {"a bullet", [](Revive& t) { t.m->death(3, "trap"); }},
      {"three bites",
       [](Revive& t) {
         for (int i = 0; i < 3; ++i) {
           t.m->GetHit(1, {1, 0}, 1);
           t.step(3);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build_night();
    light->intensity = 1;
    tw::log_clear();
    m->death(2, "begin stomped");
    step();
    engine.run_frames(25, kStep);  // half a second: the lights are half down
    c.hurt(*this);
    engine.run_frames(5, kStep);
    EXPECT_EQ(lines_with({"Revive Proposition"}).size(), 1u);
    EXPECT_EQ(mem.get_int("deathScene"), 2);  // the kill that counts is the first
    EXPECT_EQ(m->lives, 3);
    ASSERT_EQ(offer->intensities.size(), 1u);
    EXPECT_FLOAT_EQ(offer->intensities[0], 1.0f);

    m->ReviveAccepted();
    engine.run_frames(10, kStep);
    resume();
    engine.run_frames(60, kStep);
    EXPECT_FLOAT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(m->playerState, movement::State::Move);
  }
}

// ---------------------------------------------------------------------------------------------
// The final walk and going to bed

TEST_F(Player, FinalWalkAtHalfSpeedThenStabTimings) {
  auto stab = tw::AudioClip::from_mono("stab", 8000, std::vector<float>(80, 0.0f));
  auto song = tw::AudioClip::from_mono("song", 8000, std::vector<float>(80, 0.0f));
  tw::GameObject* knife = nullptr;
  tw::GameObject* ending = nullptr;
  build("TheVoid", [&](movement& pm) {
    tw::GameObject& hb = s->create_object("heartBeat");
    hb.add_component<tw::AudioSource>().volume = 0;
    pm.heartBeat = &hb;
    knife = &s->create_object("knife");
    ending = &s->create_object("showAfterDeath");
    ending->set_active(false);
    pm.showAfterDeath = ending;
    pm.stabSound = stab;
    pm.happyBirthDay = song;
  });
  ASSERT_TRUE(m->heartBeatAudio);
  m->SetStateEnd({3, -1}, knife);
  EXPECT_EQ(m->playerState, movement::State::End);
  EXPECT_EQ(m->knifePos, tw::Vec2(4, 0));
  EXPECT_TRUE(m->heartBeatAudio->loop);

  // Steps until pred holds; the seconds taken.
  auto seconds_until = [&](const std::function<bool()>& pred, int max_steps) {
    for (int i = 0; i < max_steps; ++i) {
      if (pred()) return i * kStep;
      step();
    }
    return -1.0;
  };
  // Distance 4 at half of speed 2: about 4 s.
  EXPECT_NEAR(seconds_until([&] { return m->anim->get_bool("knife"); }, 300), 4.0, 0.15);
  EXPECT_NEAR(m->heartBeatAudio->volume, 0.5f, 0.05f);  // the 8 s fade is half done
  EXPECT_NEAR(seconds_until([&] { return !knife->active_self(); }, 100), 1.0, 0.05);
  EXPECT_NEAR(seconds_until([&] { return ending->active_self(); }, 400), 5.0, 0.05);
  EXPECT_NEAR(seconds_until([&] { return m->audioS->clip == song; }, 1500), 27.0, 0.05);
  EXPECT_FALSE(m->audioS->loop);
}

TEST_F(Player, GoingToBedShowsTheSleeperAndLoadsTheDayTitle) {
  auto sleeping =
      tw::make_sprite(std::make_shared<tw::Texture>(1, 1, std::vector<std::uint8_t>{0, 0, 0, 255}), "asleep");
  tw::GameObject* bed = nullptr;
  build("BedRoom", [&](movement& pm) {
    bed = &s->create_object("bed");
    bed->add_component<tw::SpriteRenderer>();
    bed->add_component<tw::AudioSource>().clip = tw::AudioClip::from_mono("creak", 8000, std::vector<float>(800, 0));
    pm.sleepSprite = sleeping;
    s->create_object("second", &pm.game_object());  // child 0 is the axe
    s->create_object("third", &pm.game_object());
  });
  m->GoToSleep();
  EXPECT_EQ(bed->get_component<tw::SpriteRenderer>()->sprite, sleeping);
  EXPECT_TRUE(bed->get_component<tw::AudioSource>()->is_playing());
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  step();
  EXPECT_EQ(go->get_component<tw::SpriteRenderer>(), nullptr);
  EXPECT_EQ(go->find_child("third"), nullptr);
  EXPECT_NE(go->find_child("second"), nullptr);
  engine.run_frames(148, kStep);
  EXPECT_FALSE(tw::scene_fade().busy());
  engine.run_frames(3, kStep);
  EXPECT_TRUE(tw::scene_fade().busy());
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "DayStatus");
}

}  // namespace
