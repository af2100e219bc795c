// The home as the game builds it, headless: the names other parts rely on, walking by keys,
// mouse and finger within the walls, and going to bed.
#include "scenes/bed_room_scene.hpp"

#include <gtest/gtest.h>

#include <string>

#include "home/event_reciever.hpp"
#include "home/event_sender.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"

namespace {

// Length of one simulated frame; the fixture's load() and seconds() both step by it, so a test's
// frame counts follow from it.
constexpr double kDt = 1.0 / 60.0;

// The fixture owns the engine, the audio service and the preferences, and a test drives them from
// outside: load() picks the night and builds the room, input events are pushed, and seconds() lets
// frames pass so that they take effect.
struct BedRoom : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    engine.register_scene("BedRoom", build_bed_room_scene);
    // An empty scene is enough here: going to bed ends in a change to DayStatus, and the test only
    // asks for the name of the scene reached.
    engine.register_scene("DayStatus", [](tw::Scene&) {});
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so audio dies before engine. Taking the service out
    // here keeps the engine from holding a pointer to a dead object.
    engine.remove_service(&audio);
    // The preferences were set as a pointer to a member of this fixture, which ends with the test,
    // so the pointer is cleared first.
    tw::set_prefs(nullptr);
  }
  void load(int night) {
    // The night is stored before the load, so that anything reading Level during the build or the
    // first two frames sees it.
    mem.set_int("Level", night);
    ASSERT_TRUE(engine.load_now("BedRoom"));
    engine.run_frames(2, kDt);
  }
  tw::GameObject& find(const char* path) {
    // The true flag also reaches inactive objects, which is how DialogueBox and ActionButton can
    // be found and checked as switched off.
    tw::GameObject* g = engine.scene()->find_path(path, true);
    EXPECT_NE(g, nullptr) << path;
    return *g;
  }
  template <class T>
  T& get(const char* path) {
    T* c = find(path).get_component<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  tw::Vec2 player_pos() { return find("Player").transform().position().xy(); }
  // Adding 0.5 rounds to the nearest frame: 0.05 s gives 3.5, cut to 3 frames. Plain truncation
  // could lose a frame when the division lands just under a whole number.
  void seconds(double t) { engine.run_frames(static_cast<int>(t / kDt + 0.5), kDt); }
};

TEST_F(BedRoom, HoldsWhatTheOtherPartsFindByName) {
  load(2);
  EXPECT_EQ(get<tw::Light2D>("GlobalLight").light_type, tw::LightType::Global);
  EXPECT_EQ(get<tw::Light2D>("NightLight").light_type, tw::LightType::Point);
  EXPECT_GT(get<tw::Light2D>("NightLight").intensity, 0);
  auto& bed = get<EventSender>("bed");
  EXPECT_EQ(bed.act, EventReciever::actions::Sleep);
  EXPECT_TRUE(bed.withButton);
  EXPECT_NE(find("bed").get_component<tw::AudioSource>(), nullptr);

  tw::GameObject& phone = find("phone");
  ASSERT_EQ(phone.children().size(), 1u) << "the phone's only child is its zone";
  EXPECT_EQ(phone.child(0)->name, "EventCol(Clone)");
  EXPECT_EQ(phone.child(0)->get_component<EventCollider>()->act, EventReciever::actions::Call2);
  EXPECT_NE(phone.get_component<SetCall>(), nullptr);
  EXPECT_NE(phone.get_component<tw::Light2D>(), nullptr);
  EXPECT_TRUE(phone.get_component<tw::AudioSource>()->is_playing());
  EXPECT_TRUE(phone.get_component<tw::Animator>()->has_parameter("recieved"));

  for (const char* p : {"poemPage1", "poemPage2", "soulJar"})
    EXPECT_NE(find(p).get_component<EventSender>(), nullptr) << p;
  tw::GameObject& rec = find("Player/EventRec");
  EXPECT_TRUE(rec.compare_tag("EventRec"));
  auto& writer = get<EventReciever>("Player/EventRec");
  // Addresses are compared, not contents: the writer must write into this very label.
  EXPECT_EQ(writer.text.get(), &get<tw::Text>("MessageText"));
  EXPECT_EQ(get<tw::Canvas>("MessageCanvas").mode, tw::Canvas::Mode::WorldSpace);
  EXPECT_FALSE(find("DialogueBox").active_self());
  EXPECT_FALSE(find("ActionButton").active_self());
  for (const auto* lines : {&writer.Dialogue1Lines, &writer.Dialogue2Lines, &writer.Dialogue3Lines}) {
    EXPECT_GE(lines->size(), 5u);
    for (const std::string& l : *lines) {
      EXPECT_FALSE(l.empty()) << "no empty line that would take a tap for nothing";
      EXPECT_LE(l.size(), 255u);
    }
  }
  for (const char* p : {"poem1/Paper/Words", "poem2/Paper/Words"}) EXPECT_FALSE(get<tw::Text>(p).text.empty()) << p;

  auto& pm = get<movement>("Player");
  EXPECT_EQ(pm.playerState, movement::State::Menu);
  engine.run_frames(2, kDt);
  EXPECT_EQ(pm.audioS->clip, pm.rainFootsteps);
  // The log is emptied in SetUp and read last, so an error from the build or from any frame above
  // fails the test.
  for (const auto& l : tw::log_lines()) EXPECT_NE(l.level, tw::LogLevel::Error) << l.text;
}

// Keys, the mouse on the joystick and a finger on it all walk; walls stop all three.
TEST_F(BedRoom, WalkingByKeysMouseAndFingerStaysInTheRoom) {
  load(2);
  const tw::Vec2 start = player_pos();
  engine.input().push_key(tw::Key::D, true);
  seconds(1);
  engine.input().push_key(tw::Key::D, false);
  seconds(0.1);
  EXPECT_GT(player_pos().x, start.x + 2);

  // The mouse drags the stick on the left half: down and left into the corner.
  engine.input().push_mouse_move({200, 400});
  // The press at (200, 400) is held for three frames before the drag. The drag then goes 80 left
  // and 80 down, as screen y grows downwards.
  engine.input().push_mouse_button(true);
  seconds(0.05);
  engine.input().push_mouse_move({120, 480});
  // Far longer than the walk takes, so the walls and not the time decide where the player ends.
  seconds(8);
  engine.input().push_mouse_button(false);
  seconds(0.1);
  // The two bounds on x work as a pair: below -7 shows that the player got to the wall, above -8
  // that it did not pass through.
  EXPECT_LT(player_pos().x, -7.0f);
  EXPECT_GT(player_pos().x, -8.0f) << "the left wall holds";
  EXPECT_GT(player_pos().y, -4.4f) << "the front wall holds";

  // A finger pushes it up: the wardrobe, desk and back wall keep it on the floor.
  engine.input().push_touch(3, {200, 400}, tw::TouchPhase::Began);
  seconds(0.05);
  // The id 3 stays the same from Began to Ended, which makes the three events one finger.
  engine.input().push_touch(3, {200, 300}, tw::TouchPhase::Moved);
  seconds(8);
  engine.input().push_touch(3, {200, 300}, tw::TouchPhase::Ended);
  seconds(0.1);
  EXPECT_LT(player_pos().y, 0.6f) << "the bed is in the way";
  EXPECT_GT(player_pos().y, -1.0f);
}

TEST_F(BedRoom, GoingToBedShowsTheSleeperAndLeadsToTheDayTitle) {
  load(3);
  tw::GameObject& player = find("Player");
  player.get_component<tw::Rigidbody2D>()->set_position({-5.8f, 0.0f});
  // Long enough for the message to be written, since the button shows only after it: nine letters
  // at a tenth of a second each take 0.9 s.
  seconds(2);
  auto& writer = get<EventReciever>("Player/EventRec");
  ASSERT_EQ(writer.curText, "Go to bed");
  ASSERT_TRUE(find("ActionButton").active_self());
  engine.input().push_key(tw::Key::Enter, true);
  seconds(0.05);
  engine.input().push_key(tw::Key::Enter, false);
  EXPECT_EQ(get<movement>("Player").playerState, movement::State::Freezed);
  EXPECT_EQ(get<tw::SpriteRenderer>("bed").sprite->name, "home_bed_sleep");
  EXPECT_TRUE(find("bed").get_component<tw::AudioSource>()->is_playing());
  // The search includes inactive objects, so null means that the button is gone and not merely
  // hidden.
  EXPECT_EQ(engine.scene()->find("ActionButton", true), nullptr);
  seconds(1.5);
  EXPECT_NE(engine.scene()->find_path("Player/EventRec"), nullptr) << "the sleeper's third child is not the writer";
  EXPECT_EQ(writer.curText, "Go to bed");
  EXPECT_EQ(get<tw::Text>("MessageText").text, "") << "the bed's message went letter by letter";
  // With the waits above this is about 3.25 s after the key went down, when the fade must be
  // running; the next 1.5 s let it finish and change the scene.
  seconds(1.7);
  EXPECT_TRUE(tw::scene_fade().busy());
  seconds(1.5);
  EXPECT_EQ(engine.scene_name(), "DayStatus");
}

// With a pad alone: the left stick walks at home, A presses the bed's "Go to bed".
TEST_F(BedRoom, APadWalksAndGoesToBed) {
  load(3);
  const tw::Vec2 from = player_pos();
  engine.input().push_pad_stick({-1, 0});
  seconds(0.5);
  // The stick is centred before the player is put at the bed, or it would go on walking left out
  // of the zone.
  engine.input().push_pad_stick({0, 0});
  EXPECT_LT(player_pos().x, from.x - 0.5f);
  find("Player").get_component<tw::Rigidbody2D>()->set_position({-5.8f, 0.0f});
  seconds(2);
  ASSERT_TRUE(find("ActionButton").active_self());
  engine.input().push_pad_button(tw::PadButton::A, true);
  seconds(0.05);
  engine.input().push_pad_button(tw::PadButton::A, false);
  EXPECT_EQ(get<movement>("Player").playerState, movement::State::Freezed);
}

}  // namespace
