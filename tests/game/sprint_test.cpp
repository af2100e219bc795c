// The sprint bar's drain and refill, the hold button's square, and the health bar, driven on the
// real runtime headless.
#include "play/sprint.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "game/game_fixture.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"

namespace {

// Drives the sprint bar, the hold button and the health bar through whole engine frames and reads
// back their public fields. The bar's tests share a fixture that wires player, bar and button
// together and then writes the button's pressed flag by hand, so drain and refill can be timed
// without any input. The button's square and the health bar each build their own engine and scene,
// and are fed touches, mouse events or lives. A change shows only after a frame has run, so checks
// follow a frame or a timed run.
tw::SpriteRef square_sprite(int px) {
  auto tex = std::make_shared<tw::Texture>(px, px, std::vector<std::uint8_t>(std::size_t(px * px * 4), 255));
  return tw::make_sprite(tex, "square");
}

struct SprintScene : game_test::GameTest {
  movement* player = nullptr;
  Sprint* bar = nullptr;
  TouchButton* button = nullptr;
  tw::Image* fill = nullptr;

  void SetUp() override {
    GameTest::SetUp();
    make_scene("Gameplay");
    tw::GameObject& p = scene->create_object("Player");
    p.tag = "Player";
    player = &p.add_component<movement>();
    // Both speeds start at 4, so a sprint must show 4 * 1.5 = 6 and its end must bring back 4.
    player->baseSpeed = 4;
    player->speed = 4;
    tw::GameObject& ui = scene->create_object("SprintBar");
    fill = &ui.add_component<tw::Image>();
    tw::GameObject& b = scene->create_object("SprintButton");
    button = &b.add_component<TouchButton>();
    // Held by hand: the button's own update would clear it without a camera and picture.
    button->set_enabled(false);
    bar = &ui.add_component<Sprint>();
    bar->sprButton = button;
    bar->fillBar = fill;
    start();
  }
  void run(double seconds) { run_seconds(seconds); }
};

// The fixture never assigns move, so the bar has to look the player up itself.
TEST_F(SprintScene, FindsThePlayerAndStartsFull) {
  EXPECT_EQ(bar->move.get(), player);
  EXPECT_FLOAT_EQ(bar->sprintLeft, 10);
  EXPECT_FLOAT_EQ(bar->sprintSpeedMLP, 1.5f);
}

TEST_F(SprintScene, DrainsWhileHeldThenRefillsHalfAsFastAfterHalfASecond) {
  button->pressed = true;
  run(1.0);
  // The drain is 3 per second, so one second takes 10 to 7. The tolerance is just over one frame's
  // drain, 3 / 60 = 0.05.
  EXPECT_NEAR(bar->sprintLeft, 7.0f, 0.06f);
  EXPECT_TRUE(player->sprinting);
  EXPECT_FLOAT_EQ(player->speed, 6.0f);
  // The bar drew the value before the last frame's drain.
  EXPECT_NEAR(fill->fill_amount, (bar->sprintLeft + 3.0f / 60) / 10, 1e-4);

  button->pressed = false;
  float released = bar->sprintLeft;
  run(0.45);
  EXPECT_FLOAT_EQ(bar->sprintLeft, released) << "no refill within 0.5 s of release";
  EXPECT_FALSE(player->sprinting);
  EXPECT_FLOAT_EQ(player->speed, 4.0f);
  run(1.05);  // 1.5 s after release: about one second of refill at 1.5 per second
  EXPECT_NEAR(bar->sprintLeft, released + 1.5f, 0.06f);
}

TEST_F(SprintScene, AFullBarLastsAboutThreeSecondsAndHoldingOnEmptyStopsTheRefill) {
  button->pressed = true;
  // 3.3 s drains 9.9 of the 10, leaving about two frames' worth. The next 0.1 s would take 0.3
  // more, so it is certain to cross zero.
  run(3.3);
  EXPECT_GT(bar->sprintLeft, 0);
  EXPECT_TRUE(player->sprinting);
  run(0.1);
  EXPECT_LE(bar->sprintLeft, 0);
  EXPECT_GT(bar->sprintLeft, -3.0f / 60 - 1e-4) << "the last drain overshoots by less than a frame";
  engine.frame(1.0 / 60);
  EXPECT_FALSE(player->sprinting) << "an empty bar gives the normal speed";
  EXPECT_FLOAT_EQ(player->speed, 4.0f);
  float empty = bar->sprintLeft;
  run(2.0);
  EXPECT_FLOAT_EQ(bar->sprintLeft, empty) << "held on empty: no refill";
  EXPECT_FLOAT_EQ(fill->fill_amount, 0.0f) << "the drawn fill is clamped";

  button->pressed = false;
  // Half a second of waiting, then 6.8 s at 1.5 per second gives 10.2, enough to fill the bar even
  // from slightly below zero. The refill may pass 10 by less than one frame's step, 0.025.
  run(0.5 + 6.8);
  EXPECT_GE(bar->sprintLeft, 10.0f);
  EXPECT_LT(bar->sprintLeft, 10.0f + 1.5f / 60 + 1e-4) << "the refill stops at full";
  EXPECT_FLOAT_EQ(fill->fill_amount, 1.0f);
}

TEST(TouchButtonSquare, PressedOnlyStrictlyInsideByTouchOrHeldMouse) {
  tw::log_set_echo(false);
  tw::Engine engine;
  tw::Scene& s = engine.load_empty("Gameplay");
  tw::GameObject& camGo = s.create_object("Camera2D");
  camGo.transform().set_position({0, 0, -10});
  auto& cam = camGo.add_component<tw::Camera>();
  tw::GameObject& b = s.create_object("SprintButton");
  b.transform().set_position({2, -1, 0});
  auto& img = b.add_component<tw::SpriteRenderer>();
  // The two pictures have equal pixels but are separate objects, so comparing pointers tells which
  // one is shown.
  auto idle = square_sprite(16);
  auto pressed = square_sprite(16);
  img.sprite = idle;
  auto& button = b.add_component<TouchButton>();
  button.img = &img;
  button.idleSpr = idle;
  button.pressedSpr = pressed;
  button.camMain = &cam;
  s.load();
  EXPECT_FLOAT_EQ(button.size, 32.0f) << "twice the idle picture's width in texture pixels";
  engine.frame(1.0 / 60);

  // The cases are offsets in screen pixels from the button's centre. The size of 32 acts as a
  // half-width: 31.9 is inside, while exactly 32 is already outside.
  tw::Vec2 c = cam.world_to_screen({2, -1, 0});
  struct Case {
    const char* what;
    tw::Vec2 at;
    bool pressed;
  };
  const Case cases[] = {
      {"centre", c, true},
      {"just inside the right edge", c + tw::Vec2{31.9f, 0}, true},
      {"on the right edge", c + tw::Vec2{32, 0}, false},
      {"on the top edge", c + tw::Vec2{0, -32}, false},
      {"on the corner", c + tw::Vec2{-32, 32}, false},
      {"outside", c + tw::Vec2{40, 0}, false},
  };
  // Each case uses a new touch id and ends its touch with a frame of its own, so no press carries
  // over into the next case.
  int id = 1;
  for (const Case& k : cases) {
    engine.input().push_touch(id, k.at, tw::TouchPhase::Began);
    engine.frame(1.0 / 60);
    EXPECT_EQ(button.pressed, k.pressed) << "touch " << k.what;
    EXPECT_EQ(img.sprite, k.pressed ? pressed : idle) << "touch " << k.what;
    engine.input().push_touch(id, k.at, tw::TouchPhase::Ended);
    engine.frame(1.0 / 60);
    ++id;
  }
  EXPECT_FALSE(button.pressed);

  engine.input().push_mouse_move(c);
  engine.frame(1.0 / 60);
  EXPECT_FALSE(button.pressed) << "the mouse over the button without its button held";
  engine.input().push_mouse_button(true);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(button.pressed);
  engine.input().push_mouse_move(c + tw::Vec2{0, 32});
  engine.frame(1.0 / 60);
  EXPECT_FALSE(button.pressed) << "held mouse on the bottom edge";
}

TEST(HealthBarFill, LivesOverMaximumAndNoDivisionByZero) {
  tw::log_set_echo(false);
  tw::Prefs mem;
  tw::set_prefs(&mem);
  tw::Engine engine;
  tw::Scene& s = engine.load_empty("Gameplay");
  auto& player = s.create_object("Player").add_component<movement>();
  auto& img = s.create_object("Health").add_component<tw::Image>();
  auto& bar = img.game_object().add_component<HealthBar>();
  bar.img = &img;
  bar.player = &player;
  s.load();
  engine.frame(1.0 / 60);
  player.maxLives = 3;
  player.lives = 2;
  engine.frame(1.0 / 60);
  EXPECT_NEAR(img.fill_amount, 2.0f / 3.0f, 1e-6);
  // Lives are still 2 here, so a plain division would give infinity; the bar must show empty
  // instead.
  player.maxLives = 0;
  engine.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(img.fill_amount, 0.0f);
  // The preferences are a local object, so the global pointer is cleared before they go out of
  // scope.
  tw::set_prefs(nullptr);
}

}  // namespace
