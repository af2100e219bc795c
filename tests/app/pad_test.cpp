// A game controller in the night, through SDL's own virtual joystick and game controller API
// (no hardware): the left stick walks, X attacks, Start pauses, the d-pad and A work the pause
// screen, B goes back.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/lib/pad_input.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/pause_menu.hpp"
#include "scenes/registry.hpp"

namespace {

struct Pad : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  SettingsStore options;
  std::unique_ptr<tw::app::PadInput> pads;
  SDL_Joystick* joy = nullptr;
  int device = -1;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    set_settings(&options);
    pads = std::make_unique<tw::app::PadInput>();
    ASSERT_TRUE(pads->available()) << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    joy = SDL_JoystickOpen(device);
    ASSERT_NE(joy, nullptr) << SDL_GetError();

    register_all_scenes(engine);
    tw::random().set_seed(5);
    mem.set_int("Level", 1);
    ASSERT_TRUE(engine.load_now("Gameplay"));
    frames(2);
  }
  void TearDown() override {
    if (joy) SDL_JoystickClose(joy);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    pads.reset();
    set_settings(nullptr);
    tw::set_prefs(nullptr);
  }

  // Frames with SDL's events fed in first, as the window loop does.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      SDL_Event e;
      SDL_PumpEvents();
      while (SDL_PollEvent(&e)) pads->handle_event(e, engine.input());
      engine.frame(1.0 / 60);
    }
  }
  void press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joy, b, 1);
    frames(1);
    SDL_JoystickSetVirtualButton(joy, b, 0);
    frames(1);
  }
  movement& player() { return *engine.scene()->find("Player")->get_component<movement>(); }
  PauseMenu& pause() { return *engine.scene()->find("Pause")->get_component<PauseMenu>(); }
};

TEST_F(Pad, TheStickWalksXAttacksStartPausesAndTheDPadWorksThePauseScreen) {
  EXPECT_TRUE(engine.input().pad_connected());
  EXPECT_EQ(pads->open_count(), 1);

  // Full up (SDL's y points down): the player walks north; a slight push is rounded away.
  const float y0 = engine.scene()->find("Player")->transform().position().y;
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  frames(60);
  const float y1 = engine.scene()->find("Player")->transform().position().y;
  EXPECT_GT(y1, y0 + 1.0f);
  EXPECT_EQ(player().movementVector.y, 1);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -12000);  // about 0.37: rounds to 0
  frames(10);
  EXPECT_EQ(player().movementVector.y, 0);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
  frames(2);

  press(SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(player().playerState, movement::State::Attack);
  frames(90);

  press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(pause().paused);
  EXPECT_EQ(engine.time().time_scale(), 0);
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(pause().paused);

  // Start, then down to Settings and A opens it; B twice: out of it, then back to the night.
  press(SDL_CONTROLLER_BUTTON_START);
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(engine.scene()->find("SettingsPanel", true)->active_self());
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(pause().paused);
  EXPECT_FALSE(engine.scene()->find("SettingsPanel", true)->active_self());
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(pause().paused);
  EXPECT_EQ(engine.time().time_scale(), 1);
}

TEST_F(Pad, UnpluggedThePadLetsGoOfItsStick) {
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  frames(3);
  EXPECT_EQ(player().movementVector.x, 1);
  SDL_JoystickClose(joy);
  joy = nullptr;
  SDL_JoystickDetachVirtual(device);
  device = -1;
  frames(3);
  EXPECT_FALSE(engine.input().pad_connected());
  EXPECT_EQ(player().movementVector.x, 0);
}

}  // namespace
