// The gameplay manager on a small night scene built in code: the night's row and the perks
// reach every component before any of them starts, the post-processing switch, and respawns.
#include "play/gameplay_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "home/ambience.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"
#include "play/sprint.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"
#include "world/golem.hpp"
#include "world/look_at.hpp"
#include "world/render.hpp"

namespace {

// What the scene holds when the first component of the scene starts.
struct Seen {
  // giant() puts 99 in both speeds, so another number here shows that the night's row was written
  // before this snapshot.
  float giant1Speed, giant2Speed;
  // True only when the night sends out two giants; expect_row() compares it with giantsNum == 2.
  bool giant2Active;
  // pages2 is the player's own copy of the totem count and has to agree with totems, or the night
  // would ask for a different number than the scene holds.
  int totems, spiders, canons, pages2, dogCooldown;
  float glitchMin, glitchMax, sprintMLP, eyeDuration, attackSpeed;
};

// Records what the other components hold at the moment of its own start(). build() creates it on
// the first object of the scene, so a value that the manager only wrote during its own start()
// would come too late and show up here as the old scene value.
class FirstStart : public tw::Component {
  TW_COMPONENT(FirstStart)
 public:
  tw::Ref<Golem> g1, g2;
  tw::Ref<render> world;
  tw::Ref<movement> player;
  tw::Ref<glitch> gl;
  tw::Ref<DogSpawner> spawner;
  tw::Ref<Sprint> bar;
  tw::Ref<LookAt> eye;
  // Empty until start() has run. Each build() makes a new probe, so a snapshot never carries over
  // from an earlier night.
  std::optional<Seen> seen;
  void fields(tw::Fields& f) override {
    f.add("g1", g1);
    f.add("g2", g2);
    f.add("world", world);
    f.add("player", player);
    f.add("gl", gl);
    f.add("spawner", spawner);
    f.add("bar", bar);
    f.add("eye", eye);
  }
  // Copies plain values, so what the components do to themselves later cannot change the record.
  // It goes through all eight references, which build() therefore has to set before the scene
  // runs.
  void start() override {
    seen = Seen{g1->speed,
                g2->speed,
                g2->game_object().active_self(),
                world->totems,
                world->spiders,
                world->canons,
                player->pages2,
                spawner->cooldown,
                gl->minRandomCooldown,
                gl->maxRandomCooldown,
                bar->sprintSpeedMLP,
                eye->eyeDuration,
                player->attackSpeed};
  }
};

// Each call makes a controller of its own, so the two giants and the player share no states or
// parameters. The bools begin at 0, which is false.
std::shared_ptr<tw::AnimatorController> controller(std::initializer_list<const char*> states,
                                                   std::initializer_list<const char*> bools) {
  auto c = std::make_shared<tw::AnimatorController>();
  for (const char* s : states) c->states.push_back({s, {}, 8, true, 1, {}});
  for (const char* b : bools) c->params.push_back({b, tw::AnimParamType::Bool, 0});
  return c;
}

// 500 zero samples: silent, yet a real clip, so is_playing() can be tested without a sound file.
tw::ClipRef loop_clip() { return tw::AudioClip::from_mono("walk", 100, std::vector<float>(500, 0.0f)); }

// Tests fill this by position, so the order of the fields matters: build({k.startsOn}) sets the
// first one and leaves the test day off.
struct Options {
  bool pfxVolumeStartsOn = true;
  bool testDayBool = false;
  int testDay = 0;
};

// The pointers are borrowed from the scene of the latest build(), which sets every one of them
// again. Tests that build in a loop must read them afresh after each call.
struct Night : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  tw::Scene* scene = nullptr;
  FirstStart* probe = nullptr;
  movement* player = nullptr;
  Golem *giant1 = nullptr, *giant2 = nullptr;
  render* world = nullptr;
  glitch* gl = nullptr;
  DogSpawner* spawner = nullptr;
  Sprint* bar = nullptr;
  LookAt* eye = nullptr;
  tw::PostProcessVolume* volume = nullptr;
  GameplayManager* gm = nullptr;

  // Audio volume and preferences are set through free functions and outlive a single test, so each
  // test begins by putting them in a known state.
  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    tw::set_audio_volume(1);
    engine.time().set_time_scale(1);
  }
  // Members are destroyed in reverse order, so mem and audio go before engine. Both are unhooked
  // here first, or the engine and the preferences pointer would be left referring to dead objects.
  void TearDown() override {
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
  }

  Golem* giant(const char* name, tw::Vec2 at) {
    tw::GameObject& g = scene->create_object(name);
    g.transform().set_position(at);
    auto& anim = g.add_component<tw::Animator>();
    anim.controller = controller({"Idle", "Walk"}, {"attack"});
    auto& src = g.add_component<tw::AudioSource>();
    src.clip = loop_clip();
    src.loop = true;
    auto& golem = g.add_component<Golem>();
    golem.anim = &anim;
    golem.audioS = &src;
    // Scene values the night's row replaces.
    golem.speed = 99;
    return &golem;
  }

  // The night scene; the manager comes last so that the order of creation cannot help it.
  void build(Options o = {}) {
    scene = &engine.load_empty("Gameplay");
    probe = &scene->create_object("Probe").add_component<FirstStart>();

    tw::GameObject& p = scene->create_object("Player");
    p.tag = "Player";
    auto& body = p.add_component<tw::Rigidbody2D>();
    auto& panim = p.add_component<tw::Animator>();
    panim.controller = controller({"walk", "idle"}, {"dead"});
    player = &p.add_component<movement>();
    player->rb = &body;
    player->anim = &panim;
    player->attackSpeed = 1;

    giant1 = giant("Giant1", {0, 50});
    giant2 = giant("Giant2", {0, -50});
    world = &scene->create_object("World").add_component<render>();
    // 99 occurs in no row of kRows. A field the manager missed fails expect_row(), and the test
    // without save data recognises untouched values by it.
    world->totems = world->spiders = world->canons = 99;
    spawner = &scene->create_object("DogSpawner").add_component<DogSpawner>();
    spawner->cooldown = 99;

    tw::GameObject& g = scene->create_object("Glitch");
    g.add_component<tw::SpriteRenderer>();
    g.add_component<tw::AudioSource>().clip = loop_clip();
    gl = &g.add_component<glitch>();

    bar = &scene->create_object("SprintBar").add_component<Sprint>();
    // Differs from 1.5, the multiplier expected when no sprint perk is stored, so "set to the
    // default" and "left alone" can be told apart.
    bar->sprintSpeedMLP = 2;

    tw::GameObject& e = scene->create_object("Eye");
    e.add_component<tw::SpriteRenderer>();
    e.add_component<tw::Light2D>();
    eye = &e.add_component<LookAt>();
    eye->startPos = &p;

    tw::GameObject& cam = scene->create_object("Camera2D");
    cam.add_component<tw::Camera>();
    volume = &cam.add_component<tw::PostProcessVolume>();
    volume->set_enabled(o.pfxVolumeStartsOn);

    gm = &scene->create_object("GameplayManager").add_component<GameplayManager>();
    // The sprint bar, the eye and the post-processing volume get no link here; the tests expect
    // them to be reached all the same.
    gm->golem1 = giant1;
    gm->golem2 = giant2;
    gm->render = world;
    gm->dogSpawner = spawner;
    gm->glitch = gl;
    gm->player = player;
    gm->TestDayBool = o.testDayBool;
    gm->TestDay = o.testDay;

    probe->g1 = giant1;
    probe->g2 = giant2;
    probe->world = world;
    probe->player = player;
    probe->gl = gl;
    probe->spawner = spawner;
    probe->bar = bar;
    probe->eye = eye;
    // Loading alone does not run the starts; the one frame after it does. When build() returns,
    // the probe has its snapshot and the other components have started.
    scene->load();
    engine.frame(1.0 / 60);
  }
  // Matches the whole line, while logged_containing() accepts a part of it. Both search everything
  // since the last log_clear().
  bool logged(const std::string& text) const {
    for (const auto& l : tw::log_lines())
      if (l.text == text) return true;
    return false;
  }
  bool logged_containing(const std::string& part) const {
    for (const auto& l : tw::log_lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
};

struct Row {
  int dogs;
  float giants;
  int totems, spiders, canons, giantsNum, glitchMin, glitchMax;
};
// Night n is at index n - 1. Night 3, for example, has dog cooldown 30, giants at 3.5, 7 totems, 9
// spiders, 6 canons, both giants, and a glitch gap of 25 to 40.
const Row kRows[4] = {{90, 2.75f, 5, 6, 0, 1, 30, 50},
                      {45, 3.25f, 6, 7, 3, 1, 25, 45},
                      {30, 3.5f, 7, 9, 6, 2, 25, 40},
                      {10, 3.75f, 9, 11, 7, 2, 20, 35}};

// The second giant must have the row's speed even on nights when it is inactive. The caller makes
// sure that the snapshot exists.
void expect_row(const Seen& s, const Row& r, const std::string& what) {
  EXPECT_FLOAT_EQ(s.giant1Speed, r.giants) << what;
  EXPECT_FLOAT_EQ(s.giant2Speed, r.giants) << what;
  EXPECT_EQ(s.giant2Active, r.giantsNum == 2) << what;
  EXPECT_EQ(s.totems, r.totems) << what;
  EXPECT_EQ(s.pages2, r.totems) << what;
  EXPECT_EQ(s.spiders, r.spiders) << what;
  EXPECT_EQ(s.canons, r.canons) << what;
  EXPECT_EQ(s.dogCooldown, r.dogs) << what;
  EXPECT_FLOAT_EQ(s.glitchMin, float(r.glitchMin)) << what;
  EXPECT_FLOAT_EQ(s.glitchMax, float(r.glitchMax)) << what;
}

TEST_F(Night, EachNightsRowReachesEveryComponentBeforeAnyStarts) {
  for (int night = 1; night <= 4; ++night) {
    SCOPED_TRACE("night " + std::to_string(night));
    mem.delete_all();
    mem.set_int("Level", night);
    build();
    // Stops the test here, since reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(probe->seen.has_value());
    expect_row(*probe->seen, kRows[night - 1], "night " + std::to_string(night));
    EXPECT_EQ(gm->currentLevel, night);
    // The readers took the values at their own start.
    EXPECT_EQ(spawner->cooldownMax, kRows[night - 1].dogs);
    // The gap is random, so only its range can be checked: 30 to 50 on night 1. The glitch's own
    // default minimum is 20, so a start ahead of the row could draw a smaller number.
    EXPECT_GE(gl->musicCooldown, float(kRows[night - 1].glitchMin));
    EXPECT_LE(gl->musicCooldown, float(kRows[night - 1].glitchMax));
    EXPECT_FALSE(logged("There is no save data!"));
  }
}

TEST_F(Night, TestDayOverridesTheStoredNightAndOutOfRangeNightsTakeTheNearestRow) {
  struct Case {
    // Every case has to give a level, because the loop reads it without a check.
    std::optional<int> level;
    bool testDayBool;
    int testDay;
    int row;      // night whose row is expected
    bool warned;  // the clamp warning
  };
  // The test day counts only with its switch on: level 1 with test day 3 gives row 3 or row 1.
  // Clamping comes after that choice, so test day 7 ends at row 4 with a warning. A stored 0 is
  // still save data and takes row 1.
  const Case cases[] = {
      {1, true, 3, 3, false},  {1, false, 3, 1, false}, {0, false, 0, 1, true},
      {-3, false, 0, 1, true}, {9, false, 0, 4, true},  {2, true, 7, 4, true},
  };
  for (const Case& k : cases) {
    std::string what =
        "Level " + std::to_string(*k.level) + (k.testDayBool ? " TestDay " + std::to_string(k.testDay) : "");
    SCOPED_TRACE(what);
    // Otherwise a warning from an earlier case would satisfy or break the check of a later one.
    tw::log_clear();
    mem.delete_all();
    mem.set_int("Level", *k.level);
    build({true, k.testDayBool, k.testDay});
    expect_row(*probe->seen, kRows[k.row - 1], what);
    EXPECT_EQ(gm->currentLevel, *k.level) << "the stored night is kept";
    EXPECT_EQ(logged_containing("is outside 1-4"), k.warned);
  }
}

TEST_F(Night, WithoutSaveDataTheScenesOwnValuesStay) {
  // With no "Level" stored, even existing perks must be ignored. 3 and 5 differ from the scene's 2
  // and 0, so applying them would be noticed.
  mem.set_float("Sprintbonus", 3);
  mem.set_float("Eyebonus", 5);
  build();
  EXPECT_TRUE(logged("There is no save data!"));
  const Seen& s = *probe->seen;
  EXPECT_FLOAT_EQ(s.giant1Speed, 99);
  EXPECT_TRUE(s.giant2Active);
  EXPECT_EQ(s.totems, 99);
  EXPECT_EQ(s.dogCooldown, 99);
  EXPECT_FLOAT_EQ(s.glitchMin, 20) << "the glitch's own default";
  EXPECT_FLOAT_EQ(s.sprintMLP, 2) << "no perks either";
  EXPECT_FLOAT_EQ(s.eyeDuration, 0);
  EXPECT_EQ(gm->currentLevel, 1);
}

TEST_F(Night, PerksReachThePlayerTheEyeAndTheSprintBar) {
  struct Case {
    std::optional<float> axe, eyeBonus, sprint;
    float attackSpeed, eyeDuration, mlp;
  };
  const Case cases[] = {
      {1.5f, 4, 2.25f, 1.5f, 4, 2.25f},
      {std::nullopt, std::nullopt, std::nullopt, 1, 0, 1.5f},  // absent: scene values, sprint 1.5
      {0, -2, -1, 1, 0, 1.5f},                                 // 0 or less changes nothing
  };
  for (const Case& k : cases) {
    // Clears the log for each case, so the check after the loop sees the last case alone; the one
    // with the negative multiplier must stay last.
    tw::log_clear();
    mem.delete_all();
    mem.set_int("Level", 2);
    if (k.axe) mem.set_float("Axebonus", *k.axe);
    if (k.eyeBonus) mem.set_float("Eyebonus", *k.eyeBonus);
    if (k.sprint) mem.set_float("Sprintbonus", *k.sprint);
    build();
    const Seen& s = *probe->seen;
    EXPECT_FLOAT_EQ(s.attackSpeed, k.attackSpeed);
    EXPECT_FLOAT_EQ(s.eyeDuration, k.eyeDuration);
    EXPECT_FLOAT_EQ(s.sprintMLP, k.mlp);
  }
  EXPECT_TRUE(logged_containing("Sprintbonus")) << "a stored multiplier below 0 is reported";
}

TEST_F(Night, PFxOneSwitchesThePostProcessingOffAnythingElseOn) {
  struct Case {
    std::optional<int> pfx;
    bool startsOn, on;
  };
  // Each case starts the volume in the opposite state to the expected one, so a manager that does
  // nothing fails them all. No level is stored either: the switch has to work without save data.
  const Case cases[] = {{1, true, false}, {0, false, true}, {std::nullopt, false, true}, {2, false, true}};
  for (const Case& k : cases) {
    mem.delete_all();
    if (k.pfx) mem.set_int("PFx", *k.pfx);
    build({k.startsOn});
    EXPECT_EQ(volume->enabled(), k.on) << "PFx " << (k.pfx ? std::to_string(*k.pfx) : "absent");
  }
}

// Runs frames until the respawn has put the player back; returns the real seconds it took.
double until_resumed(tw::Engine& engine, movement& player) {
  // Measured in real time because the time scale may be 0, which would hold game time still.
  double start = engine.time().real_time_since_startup();
  // The limit of 120 frames, 2 seconds, keeps a respawn that never comes from hanging the test;
  // the caller's checks then fail.
  for (int i = 0; i < 120 && player.playerState != movement::State::Move; ++i) engine.frame(1.0 / 60);
  return engine.time().real_time_since_startup() - start;
}

TEST_F(Night, RespawnSendsANearGiantSixtyUnitsOnAndAFarOneBackToItsStart) {
  mem.set_int("Level", 4);
  build();
  player->transform().set_position({0, 0, 0});
  // 29 and 30 lie on either side of the limit, and exactly 30 already counts as far. The near
  // giant goes from 12 to 12 + 60 = 72, the other to 0.
  giant1->transform().set_position({29, 0, 0});
  giant2->transform().set_position({0, 30, 0});
  for (Golem* g : {giant1, giant2}) {
    g->dstTravelled = 12;
    g->SelfState = Golem::states::attacking;
    g->anim->set_bool("attack", true);
    // Silenced so that is_playing() further down proves the respawn started the sound again.
    g->audioS->stop();
  }
  // As the revive offer leaves the night: dead, frozen and silent.
  player->playerState = movement::State::Death;
  player->playerIsDead = true;
  player->anim->set_bool("dead", true);
  engine.time().set_time_scale(0);
  tw::set_audio_volume(0);

  gm->Respawn();
  engine.frame(1.0 / 60);
  EXPECT_EQ(player->playerState, movement::State::Death) << "nothing before 0.2 real seconds";
  // Adds back the frame run before the call. 0.2 s is 12 frames of 1/60, and the tolerance of one
  // frame allows for rounding to 13.
  double took = until_resumed(engine, *player) + 1.0 / 60;
  EXPECT_NEAR(took, 0.2, 1.0 / 60 + 1e-6);

  EXPECT_FLOAT_EQ(giant1->dstTravelled, 72) << "29 units away: 60 further along its path";
  EXPECT_FLOAT_EQ(giant2->dstTravelled, 0) << "30 units away: back to the start";
  for (Golem* g : {giant1, giant2}) {
    EXPECT_EQ(g->SelfState, Golem::states::walking);
    EXPECT_FALSE(g->anim->get_bool("attack"));
    EXPECT_EQ(g->anim->current_state(), "Walk");
    EXPECT_TRUE(g->audioS->is_playing());
  }
  EXPECT_FALSE(player->playerIsDead);
  EXPECT_EQ(player->anim->current_state(), "idle");
  EXPECT_FALSE(player->anim->get_bool("dead"));
  EXPECT_TRUE(player->rb->is_awake());
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  EXPECT_FLOAT_EQ(tw::audio_volume(), 1);
}

TEST_F(Night, TheInactiveSecondGiantIsSentBackTooWithoutComplaint) {
  mem.set_int("Level", 1);
  build();
  // Night 1 has one giant, so this one is inactive, but being near it must still advance: 3 + 60 =
  // 63.
  giant2->transform().set_position({5, 0, 0});
  giant2->dstTravelled = 3;
  gm->Respawn();
  until_resumed(engine, *player);
  // The player was not put into Death here, so until_resumed() may return at once. 20 frames, a
  // third of a second, cover the 0.2 s delay in either case.
  engine.run_frames(20);
  EXPECT_FALSE(giant2->game_object().active_self());
  EXPECT_FLOAT_EQ(giant2->dstTravelled, 63);
  EXPECT_EQ(giant2->SelfState, Golem::states::walking);
  for (const auto& l : tw::log_lines()) EXPECT_EQ(l.level == tw::LogLevel::Error, false) << l.text;
}

TEST_F(Night, TwoQuickF8RespawnsEachRemoveTheDogsPresentAtTheirTime) {
  mem.set_int("Level", 2);
  build();
  // Hands back a Ref, which turns false once the dog is destroyed; a raw pointer could not be
  // tested after that.
  auto dog = [&](const char* name) {
    tw::GameObject& d = scene->create_object(name);
    d.tag = "Dog";
    d.add_component<Dog>();
    return tw::Ref<tw::GameObject>(&d);
  };
  // The release is queued after the frame, so the key is up again well before the second press.
  auto press_f8 = [&] {
    engine.input().push_key(tw::Key::F8, true);
    engine.frame(1.0 / 60);
    engine.input().push_key(tw::Key::F8, false);
  };
  auto first = dog("Dog1");
  press_f8();  // respawn A, due 0.2 real seconds from here (frame 12 or 13)
  engine.run_frames(5);
  press_f8();            // respawn B, 0.1 s later
  engine.run_frames(8);  // A has run
  EXPECT_FALSE(first);
  // Counted from the first press as frame 1, B is requested in frame 7 and this dog arrives after
  // frame 15. It must survive frame 16, since B falls due around frame 19 or 20, and be gone by
  // frame 22.
  auto second = dog("Dog2");  // arrives between the two
  engine.frame(1.0 / 60);
  EXPECT_TRUE(second) << "B is not due yet";
  engine.run_frames(6);  // B has run
  EXPECT_FALSE(second);
  EXPECT_EQ(scene->find_with_tag("Dog"), nullptr);
}

}  // namespace
