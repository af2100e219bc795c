// The night as a player reads it, on the real night scene headless: a dog in the dark shows
// its eyes in the drawn picture, the HUD's counters follow the night, the health bar while
// dead, the bite's blink and mark, the one joystick ring, the first night's hints; and the
// forest's canopy fading over the player and the dogs near it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/map_data.hpp"
#include "game_fixture.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"
#include "play/night_hud.hpp"
#include "scenes/gameplay_scene.hpp"
#include "world/canopy_fade.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"
#include "world/look_at.hpp"

namespace {

constexpr double kDt = 1.0 / 60.0;

struct NightPlay : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  std::string mapPath = tw::content::default_forest_map_path();

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    engine.register_scene("Gameplay", [this](tw::Scene& s) { build_gameplay_scene(s, mapPath); });
    engine.register_scene("BedRoom", [](tw::Scene&) {});
    engine.register_scene("CountRewards", [](tw::Scene&) {});
  }
  void TearDown() override {
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
    tw::set_sorting_layers({"Default"});
  }

  // Night n with no giants and no dogs but those a test places.
  tw::Scene& night(int n) {
    mem.set_int("Level", n);
    EXPECT_TRUE(engine.load_now("Gameplay"));
    for (const char* g : {"Giant1", "Giant2"}) find(g).set_active(false);
    find("DogSpawner").get_component<DogSpawner>()->set_enabled(false);
    engine.run_frames(2, kDt);
    return *engine.scene();
  }
  tw::GameObject& find(const char* name) {
    tw::GameObject* g = engine.scene()->find(name, true);
    EXPECT_NE(g, nullptr) << name;
    return *g;
  }
  movement& player() { return *find("Player").get_component<movement>(); }
  tw::Vec2 player_pos() { return find("Player").transform().position().xy(); }
  void teleport(tw::Vec2 p) { find("Player").get_component<tw::Rigidbody2D>()->set_position(p); }
  tw::GameObject& place_dog(tw::Vec2 at) {
    auto* spawner = find("DogSpawner").get_component<DogSpawner>();
    tw::GameObject& d = engine.scene()->instantiate(*spawner->doggy, {at.x, at.y, 0}, &find("DogSpawner"));
    d.get_component<Dog>()->SetPlayer(&find("Player"));
    return d;
  }
  template <class T>
  T& hud() {
    return *find("HUD").get_component<T>();
  }
};

// --- the picture ---------------------------------------------------------------------------------

struct NightPicture : NightPlay {
  std::unique_ptr<tw::Renderer> renderer;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;

  void SetUp() override {
    NightPlay::SetUp();
    tw::RendererDef d;
    d.window = false;
    renderer = tw::Renderer::create(d);
    ASSERT_TRUE(renderer);
    engine.add_service(renderer.get());
  }
  void TearDown() override {
    if (renderer) engine.remove_service(renderer.get());
    NightPlay::TearDown();
  }
  void draw() {
    renderer->draw(engine.scene());
    ASSERT_TRUE(renderer->read_frame(rgba, w, h));
  }
  double luma(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  }
  // The brightest pixel and the mean over a world rectangle, as drawn.
  std::pair<double, double> max_mean(const tw::Rect& world) const {
    const tw::Camera* cam = engine.scene()->find("Camera2D")->get_component<tw::Camera>();
    const tw::Vec2 a = cam->world_to_screen({world.x, world.y + world.h, 0});
    const tw::Vec2 b = cam->world_to_screen({world.x + world.w, world.y, 0});
    double top = 0, sum = 0;
    int n = 0;
    for (int y = std::max(0, int(a.y)); y < std::min(h, int(b.y) + 1); ++y)
      for (int x = std::max(0, int(a.x)); x < std::min(w, int(b.x) + 1); ++x) {
        top = std::max(top, luma(x, y));
        sum += luma(x, y);
        ++n;
      }
    return {top, n ? sum / n : 0};
  }
};

// West of a player facing north: out of the torch, out of the player's own glow. The ground
// there is dark; the dog's eyes are what shows, well above it, and they are what makes it show.
TEST_F(NightPicture, ADogInTheDarkShowsItsEyes) {
  night(1);
  const tw::Vec2 at = player_pos() + tw::Vec2{-5.5f, 0};
  tw::GameObject& dog = place_dog(at);
  engine.frame(kDt);
  engine.time().set_time_scale(0);  // hold it there
  engine.frame(kDt);
  const tw::Rect body = dog.get_component<tw::SpriteRenderer>()->bounds();
  draw();
  const auto [withEyes, dogMean] = max_mean(body);
  const auto [groundTop, ground] = max_mean({body.x, body.y - 1.5f, body.w, body.h});
  EXPECT_LT(ground, 40) << "not dark there: the case shows nothing";
  EXPECT_GT(withEyes, ground + 80) << "eyes " << withEyes << ", ground " << ground;

  dog.find_child("Eyes")->set_active(false);
  draw();
  const auto [without, mean2] = max_mean(body);
  EXPECT_GT(withEyes, without + 60) << "the eyes, not the rest of the dog, make it show";
  (void)dogMean;
  (void)groundTop;
  (void)mean2;
}

// The torch stays the brightest thing the world draws: the lit ground ahead outshines the dark
// under the same ambient to the side.
TEST_F(NightPicture, TheTorchIsBrighterThanTheAmbient) {
  night(1);
  draw();
  const tw::Vec2 p = player_pos();
  const auto [aheadTop, ahead] = max_mean({p.x - 0.5f, p.y + 3, 1, 1.5f});
  const auto [sideTop, side] = max_mean({p.x - 6.5f, p.y + 3, 1, 1.5f});
  EXPECT_GT(ahead, side * 1.8) << "ahead " << ahead << ", to the side " << side;
  (void)aheadTop;
  (void)sideTop;
}

// --- the HUD ---------------------------------------------------------------------------------------

TEST_F(NightPlay, TheTotemCounterCountsDownWhatIsLeft) {
  night(1);
  tw::Text& count = *find("TotemCount").get_component<tw::Text>();
  EXPECT_EQ(count.text, "5 / 5");
  player().totemDestroyed();
  engine.frame(kDt);
  EXPECT_EQ(count.text, "4 / 5");

  // Night 4 counts 9; no count known shows a dash rather than "0 / 0".
  night(4);
  EXPECT_EQ(find("TotemCount").get_component<tw::Text>()->text, "9 / 9");
  player().pages2 = 0;
  engine.frame(kDt);
  EXPECT_EQ(find("TotemCount").get_component<tw::Text>()->text, "-");
}

// The eye's fill follows its cooldown: empty at use, half at 15 s, full and ready at 30 s. The
// seconds shown count down with it and go when it is ready.
TEST_F(NightPlay, TheEyeFillsBackInWhileItRecharges) {
  night(1);
  tw::Image& fill = *find("EyeFill").get_component<tw::Image>();
  tw::Text& secs = *find("EyeTime").get_component<tw::Text>();
  EXPECT_EQ(fill.fill_amount, 1);
  find("EyeButton").get_component<tw::Button>()->click();
  engine.frame(kDt);
  EXPECT_LT(fill.fill_amount, 0.01f);
  EXPECT_EQ(secs.text, "30");
  engine.run_frames(15 * 60, kDt);
  EXPECT_NEAR(fill.fill_amount, 0.5f, 0.01f);
  EXPECT_EQ(secs.text, "15");
  engine.run_frames(15 * 60 + 2, kDt);
  EXPECT_TRUE(find("Eye").get_component<LookAt>()->ready);
  EXPECT_EQ(fill.fill_amount, 1);
  EXPECT_EQ(secs.text, "");
}

// Losing the last life sets the lives back to full at once; the bar must not say so while the
// revive counts down. Accepted, the player is back with full lives, and the bar with them.
TEST_F(NightPlay, TheHealthBarIsEmptyWhileDeadAndFullAfterARevive) {
  night(1);
  tw::Image& bar = *find("HealthBarFill").get_component<tw::Image>();
  player().SetLives(0);
  engine.run_frames(30, kDt);
  ASSERT_TRUE(player().playerIsDead);
  EXPECT_EQ(player().lives, 3);
  EXPECT_EQ(bar.fill_amount, 0);
  engine.run_frames(3 * 60, kDt);  // into the frozen countdown
  EXPECT_EQ(bar.fill_amount, 0);
  find("ReviveButton").get_component<tw::Button>()->click();
  engine.run_frames(60, kDt);
  ASSERT_FALSE(player().playerIsDead);
  EXPECT_EQ(bar.fill_amount, 1);
}

// A bite from the west: the player blinks (twice, under three blinks a second, pale not red)
// and the mark sits on the left edge of the screen, then goes.
TEST_F(NightPlay, ABiteBlinksThePlayerAndMarksTheSideItCameFrom) {
  night(1);
  tw::SpriteRenderer& look = *find("Player").get_component<tw::SpriteRenderer>();
  place_dog(player_pos() + tw::Vec2{-3, 0});
  tw::GameObject& dog = *engine.scene()->find_all_with_tag("Dog").front();
  engine.frame(kDt);
  dog.get_component<Dog>()->PlayerDeath();

  int changes = 0;
  bool was = look.lit;
  bool markSeen = false;
  float markX = 0, markY = 0;
  for (int f = 0; f < 120; ++f) {
    engine.frame(kDt);
    if (look.lit != was) ++changes;
    was = look.lit;
    if (!look.lit) {
      EXPECT_LT(look.color.r, look.color.b + 0.01f) << "a pale blink, never red";
    }
    if (find("BiteMark").active_in_hierarchy() && !markSeen) {
      markSeen = true;
      auto* r = find("BiteMark").get_component<tw::RectTransform>();
      markX = r->anchored_position.x;
      markY = r->anchored_position.y;
    }
  }
  EXPECT_EQ(changes, 4) << "two blinks: on, off, on, off";
  EXPECT_TRUE(look.lit);
  EXPECT_EQ(look.color.r, 1);
  ASSERT_TRUE(markSeen);
  EXPECT_NEAR(markX, -(640 - 60), 1) << "on the left edge";
  EXPECT_LT(std::fabs(markY), 60);
  EXPECT_FALSE(find("BiteMark").active_in_hierarchy()) << "gone after its time";
}

// A finger on the left half brings the ring to it (the renderer draws no second one); let go,
// the ring is back in its corner.
TEST_F(NightPlay, TheJoystickRingMovesToTheFinger) {
  night(1);
  auto* stick = find("Joystick").get_component<tw::Joystick>();
  EXPECT_FALSE(stick->drawn);
  tw::GameObject& ring = find("JoystickHint");
  tw::Rect home;
  ASSERT_TRUE(tw::ui::screen_rect_of(ring, home));

  engine.input().push_touch(7, {400, 300}, tw::TouchPhase::Began);
  engine.frame(kDt);
  engine.input().push_touch(7, {460, 300}, tw::TouchPhase::Moved);
  engine.frame(kDt);
  tw::Rect r;
  ASSERT_TRUE(tw::ui::screen_rect_of(ring, r));
  EXPECT_NEAR(r.x + r.w / 2, 400, 1);
  EXPECT_NEAR(r.y + r.h / 2, 300, 1);
  tw::Rect knob;
  ASSERT_TRUE(find("JoystickKnob").active_in_hierarchy());
  ASSERT_TRUE(tw::ui::screen_rect_of(find("JoystickKnob"), knob));
  EXPECT_NEAR(knob.x + knob.w / 2, 460, 1) << "the knob shows the push";

  engine.input().push_touch(7, {460, 300}, tw::TouchPhase::Ended);
  engine.frame(kDt);
  engine.frame(kDt);
  ASSERT_TRUE(tw::ui::screen_rect_of(ring, r));
  EXPECT_NEAR(r.x, home.x, 0.5f);
  EXPECT_NEAR(r.y, home.y, 0.5f);
  EXPECT_FALSE(find("JoystickKnob").active_in_hierarchy());
}

// Night 1 shows a hint per control; Space fades the attack's hint alone. Night 2 shows none.
// Key names on the buttons come with the first key and go with the first touch.
TEST_F(NightPlay, HintsFadeAfterFirstUseAndKeyNamesFollowTheKeyboard) {
  night(1);
  const char* hints[] = {"Hint0", "Hint1", "Hint2", "Hint3"};
  for (const char* h : hints) EXPECT_TRUE(find(h).active_in_hierarchy()) << h;
  EXPECT_FALSE(find("KeyAttack").active_in_hierarchy());
  engine.input().push_key(tw::Key::Space, true);
  engine.frame(kDt);
  engine.input().push_key(tw::Key::Space, false);
  engine.run_frames(90, kDt);
  EXPECT_FALSE(find("Hint1").active_in_hierarchy());
  for (const char* h : {"Hint0", "Hint2", "Hint3"}) EXPECT_TRUE(find(h).active_in_hierarchy()) << h;
  EXPECT_TRUE(find("KeyAttack").active_in_hierarchy());
  EXPECT_EQ(find("KeyAttack").get_component<tw::Text>()->text, "Space");
  engine.input().push_touch(1, {1000, 100}, tw::TouchPhase::Began);
  engine.frame(kDt);
  EXPECT_FALSE(find("KeyAttack").active_in_hierarchy());

  night(2);
  for (const char* h : hints) EXPECT_FALSE(find(h).active_in_hierarchy()) << h;
  EXPECT_EQ(find("NightWeekday").get_component<tw::Text>()->text, "Tuesday");
  EXPECT_TRUE(find("NightWeekday").active_in_hierarchy());
  engine.run_frames(6 * 60, kDt);  // four seconds shown, one and a half to fade
  EXPECT_FALSE(find("NightWeekday").active_in_hierarchy());
}

// --- the canopy --------------------------------------------------------------------------------------

// On the real forest: a tree the player walks under fades, and comes back once the player is
// out again.
TEST_F(NightPlay, ATreeOverThePlayerFadesAndComesBack) {
  night(1);
  tw::SpriteRenderer* tree = nullptr;
  for (auto& t : find("Forest").get_component<CanopyFade>()->trees)
    if (t && t->game_object().active_in_hierarchy()) {
      tree = t.get();
      break;
    }
  ASSERT_NE(tree, nullptr);
  const tw::Vec3 at = tree->transform().position();
  const tw::Rect b = tree->bounds();
  teleport({at.x, at.y + b.h * 0.3f});
  engine.run_frames(60, kDt);
  EXPECT_NEAR(tree->color.a, 0.4f, 1e-4f);
  teleport({b.x - 3, b.y - 3});
  engine.run_frames(60, kDt);
  EXPECT_EQ(tree->color.a, 1);
}

// A small forest by hand: two trees, a player under neither, a dog under one. The dog counts
// only while it is near the player.
struct Canopy : game_test::GameTest {
  tw::GameObject* player = nullptr;
  tw::GameObject* dog = nullptr;
  tw::SpriteRenderer* near = nullptr;
  tw::SpriteRenderer* far = nullptr;
  CanopyFade* fade = nullptr;

  tw::SpriteRenderer& tree(tw::Scene& s, tw::Vec2 at) {
    tw::GameObject& t = s.create_object("tree");
    t.transform().set_position({at.x, at.y, 0});
    auto& r = t.add_component<tw::SpriteRenderer>();
    auto tex = std::make_shared<tw::Texture>(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255));
    r.sprite = tw::make_sprite(tex, "tree");  // 2 x 2 units about its centre
    return r;
  }
  void SetUp() override {
    GameTest::SetUp();
    tw::Scene& s = make_scene("Gameplay");
    player = &s.create_object("Player");
    dog = &s.create_object("Dog");
    dog->tag = "Dog";
    near = &tree(s, {3, 0});
    far = &tree(s, {10, 0});
    auto& forest = s.create_object("Forest");
    fade = &forest.add_component<CanopyFade>();
    fade->player = player;
    fade->trees = {near, far};
    start();
  }
};

TEST_F(Canopy, ADogCountsOnlyNearThePlayer) {
  struct Case {
    const char* name;
    tw::Vec2 dogAt;
    float nearAlpha, farAlpha;
  };
  const Case cases[] = {
      {"no one under a tree", {-5, 0}, 1, 1},
      {"a dog under the near tree, 3 units off", {3, 0}, 0.4f, 1},
      {"a dog under the far tree, 10 units off", {10, 0}, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dog->transform().set_position({k.dogAt.x, k.dogAt.y, 0});
    run_seconds(1);
    EXPECT_NEAR(near->color.a, k.nearAlpha, 1e-4f);
    EXPECT_NEAR(far->color.a, k.farAlpha, 1e-4f);
  }
  // A fade takes its time: a twentieth of a second in, the near tree is on its way, not there.
  dog->transform().set_position({3, 0, 0});
  run_seconds(0.05);
  EXPECT_GT(near->color.a, 0.5f);
  EXPECT_LT(near->color.a, 1);
}

}  // namespace
