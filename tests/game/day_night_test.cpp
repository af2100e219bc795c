// The home's day and night on a small home built in code: a writer, the bed's and the phone's
// senders, the two lights and a walker carrying the "EventRec" collider. Checked: the day's
// light over the cycle, the frame of nightfall, the bed's "Go to bed", the missed call and the
// call that was taken, later visits at night at once, and time scale 0.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "home/day_night_cycle.hpp"
#include "home/event_reciever.hpp"
#include "home/event_sender.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

namespace {

constexpr double kQuarter = 0.25;  // exact in binary: the day's timer adds up without rounding
constexpr const char* kDayMessage = "Not tired yet";
constexpr const char* kCallMessage = "The phone rings";
constexpr float kNightLightInt = 1.5f;

void expect_color(tw::Color c, tw::Color want) {
  EXPECT_NEAR(c.r, want.r, 1e-3);
  EXPECT_NEAR(c.g, want.g, 1e-3);
  EXPECT_NEAR(c.b, want.b, 1e-3);
  EXPECT_NEAR(c.a, want.a, 1e-3);
}

struct DayNight : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  float cycleDuration = 10;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    engine.register_scene("Home", [this](tw::Scene& s) { build(s); });
  }
  void TearDown() override {
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
  }

  void build(tw::Scene& s) {
    auto& global = s.create_object("Global Light").add_component<tw::Light2D>();
    global.light_type = tw::LightType::Global;
    auto& night = s.create_object("Night Light").add_component<tw::Light2D>();
    night.intensity = 0.7f;  // whatever the author left: the day starts it at 0

    auto& canvas = s.create_object("WorldCanvas");
    canvas.add_component<tw::Canvas>().mode = tw::Canvas::Mode::WorldSpace;
    canvas.add_component<tw::RectTransform>().size_delta = {1280, 720};
    canvas.transform().set_local_scale({0.01f, 0.01f, 1});
    auto& label_go = s.create_object("Label", &canvas);
    label_go.add_component<tw::RectTransform>();
    auto& label = label_go.add_component<tw::Text>();
    auto& button = s.create_object("ActionButton").add_component<tw::Button>();

    auto& writer_go = s.create_object("Writer");
    auto& writer = writer_go.add_component<EventReciever>();
    writer.text = &label;
    writer.button = &button;

    auto sender = [&](const char* name, tw::Vec3 at, const char* message, bool withButton,
                      EventReciever::actions act) -> EventSender& {
      auto& go = s.create_object(name);
      go.transform().set_position(at);
      auto& es = go.add_component<EventSender>();
      es.EventRec = &writer_go;
      es.textMessage = message;
      es.withButton = withButton;
      es.act = act;
      es.priority = 1;
      return es;
    };
    EventSender& bed = sender("bed", {0, 0, 0}, kDayMessage, false, EventReciever::actions::Sleep);
    EventSender& phone = sender("phone", {10, 0, 0}, kCallMessage, true, EventReciever::actions::Call1);
    auto& ring = phone.game_object().add_component<tw::AudioSource>();
    ring.clip = tw::AudioClip::from_mono("ring", 100, std::vector<float>(200, 0.0f));
    ring.loop = true;
    ring.play_on_awake = true;
    phone.game_object().add_component<tw::Light2D>().intensity = 1;

    auto& walker = s.create_object("Walker");
    walker.tag = "EventRec";
    walker.transform().set_position({-20, 0, 0});
    walker.add_component<tw::Rigidbody2D>().body_type = tw::BodyType::Kinematic;
    walker.add_component<tw::CircleCollider2D>().set_radius(0.3f);

    auto& cycle = s.create_object("DayNight").add_component<DayNightCycle>();
    cycle.cycleDuration = cycleDuration;
    cycle.globalLight = &global;
    cycle.nightLight = &night;
    cycle.nightLightInt = kNightLightInt;
    cycle.eventR = &writer;
    cycle.bed = &bed;
  }

  void open(std::optional<int> level) {
    if (level) mem.set_int("Level", *level);
    ASSERT_TRUE(engine.load_now("Home"));
  }
  tw::GameObject& find(const char* name) { return *engine.scene()->find(name, true); }
  DayNightCycle& cycle() { return *find("DayNight").get_component<DayNightCycle>(); }
  EventReciever& writer() { return *find("Writer").get_component<EventReciever>(); }
  tw::Light2D& global() { return *find("Global Light").get_component<tw::Light2D>(); }
  tw::Light2D& nightLight() { return *find("Night Light").get_component<tw::Light2D>(); }
  std::string label() { return find("Label").get_component<tw::Text>()->text; }
  // The zone a sender has built: exactly one, or a failure.
  EventCollider* zone(const char* sender) {
    std::vector<tw::GameObject*> zones;
    for (tw::GameObject* c : find(sender).children())
      if (c->name == "EventCol(Clone)" && !c->destroying()) zones.push_back(c);
    EXPECT_EQ(zones.size(), 1u) << sender;
    return zones.empty() ? nullptr : zones[0]->get_component<EventCollider>();
  }
  void expect_bed_says_go_to_bed() {
    EventCollider* z = zone("bed");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->textMessage, "Go to bed");
    EXPECT_TRUE(z->withButton);
    EXPECT_EQ(z->act, EventReciever::actions::Sleep);
    EXPECT_EQ(z->priority, 3);
  }
  bool ringing() { return find("phone").get_component<tw::AudioSource>()->is_playing(); }
};

TEST_F(DayNight, FirstDayDimsAndNightFallsInTheFrameThatStartsPastTheDay) {
  open(1);
  engine.frame(kQuarter);
  EXPECT_FLOAT_EQ(nightLight().intensity, 0);
  EXPECT_FLOAT_EQ(global().intensity, 8 - 5 * 0.025f);
  EXPECT_TRUE(ringing());

  engine.run_frames(19, kQuarter);  // 5 s
  EXPECT_FLOAT_EQ(global().intensity, 5.5f);
  // Halfway on the 0-255 defaults: the blend works on the numbers as they are.
  expect_color(global().color, {159.5f, 146.5f, 153, 255});

  engine.run_frames(21, kQuarter);  // 10.25 s counted; this frame started at exactly 10
  EXPECT_FLOAT_EQ(cycle().timer, 10.25f);
  EXPECT_FLOAT_EQ(global().intensity, 3);
  expect_color(global().color, {64, 63, 103, 255});
  EXPECT_TRUE(cycle().enabled());
  EXPECT_EQ(zone("bed")->textMessage, kDayMessage);

  engine.frame(kQuarter);  // starts past 10 s: nightfall
  EXPECT_FALSE(cycle().enabled());
  EXPECT_FLOAT_EQ(cycle().timer, 10.25f);
  expect_bed_says_go_to_bed();
  // The call not taken is missed.
  EventCollider* phone = zone("phone");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->textMessage, "You are tired");
  EXPECT_FALSE(phone->withButton);
  EXPECT_FALSE(ringing());
  // The night light's fade runs on the disabled component: 3 scaled seconds, first step in.
  EXPECT_NEAR(nightLight().intensity, kNightLightInt * 0.25f / 3, 1e-5);
  engine.run_frames(6, kQuarter);
  EXPECT_NEAR(nightLight().intensity, kNightLightInt * 1.75f / 3, 1e-5);
  engine.run_frames(20, kQuarter);
  EXPECT_FLOAT_EQ(nightLight().intensity, kNightLightInt);
  // Night came once: the bed's zone was built once more, not every frame.
  EXPECT_EQ(zone("bed")->textMessage, "Go to bed");
  EXPECT_FLOAT_EQ(global().intensity, 3);
}

TEST_F(DayNight, LaterVisitsAreNightFromTheFirstFrameAndKeepTheCall) {
  for (std::optional<int> level :
       {std::optional<int>(2), std::optional<int>(3), std::optional<int>(4), std::optional<int>()}) {
    SCOPED_TRACE(level ? std::to_string(*level) : "absent");
    mem.delete_all();
    open(level);
    engine.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(nightLight().intensity, kNightLightInt);
    EXPECT_FLOAT_EQ(global().intensity, 3);
    expect_color(global().color, {64, 63, 103, 255});
    expect_bed_says_go_to_bed();
    EXPECT_FALSE(cycle().enabled());
    // The phone keeps its call until it is answered.
    EXPECT_EQ(zone("phone")->textMessage, kCallMessage);
    EXPECT_TRUE(ringing());
    engine.run_frames(30);
    EXPECT_FLOAT_EQ(cycle().timer, 0);
  }
}

TEST_F(DayNight, TimeScaleZeroStopsTheDay) {
  open(1);
  engine.time().set_time_scale(0);
  engine.run_frames(200, kQuarter);
  EXPECT_FLOAT_EQ(cycle().timer, 0);
  EXPECT_FLOAT_EQ(global().intensity, 8);
  expect_color(global().color, {255, 230, 203, 255});
  EXPECT_EQ(zone("bed")->textMessage, kDayMessage);
  engine.time().set_time_scale(1);
  engine.run_frames(4, kQuarter);
  EXPECT_FLOAT_EQ(cycle().timer, 1);
}

// A day of no length is night light at once, never a light of 0 / 0.
TEST_F(DayNight, ADayOfNoLengthIsNightAtOnce) {
  cycleDuration = 0;
  open(1);
  engine.time().set_time_scale(0);
  engine.frame(kQuarter);
  EXPECT_FLOAT_EQ(global().intensity, 3);
  expect_color(global().color, {64, 63, 103, 255});
  engine.time().set_time_scale(1);
  engine.run_frames(2, kQuarter);
  EXPECT_FALSE(cycle().enabled());
  expect_bed_says_go_to_bed();
}

TEST_F(DayNight, NightfallDuringTheCallLeavesTheDialogueAndThePhoneAlone) {
  cycleDuration = 1;
  open(1);
  engine.frame(1.0 / 60);
  EventReciever& w = writer();
  w.Dialogue1Lines = {"Hello?", "It is late."};
  w.DialogueList.at(0) = w.Dialogue1Lines;  // the writer reads its lines from this copy
  w.currAction = EventReciever::actions::Call1;
  w.ChandleAction();  // the phone is answered: its zone rebuilt and switched off
  ASSERT_EQ(w.currState, EventReciever::State::dialogue);
  tw::Ref<EventCollider> answered = zone("phone");
  ASSERT_TRUE(answered);
  ASSERT_FALSE(answered->get_component<tw::Collider2D>()->enabled());

  engine.run_frames(90);  // past nightfall
  ASSERT_FALSE(cycle().enabled());
  expect_bed_says_go_to_bed();
  EXPECT_EQ(w.currState, EventReciever::State::dialogue);
  EXPECT_EQ(label(), "Hello?");
  // Not answered a second time: the switched-off zone stands, walking there shows nothing.
  EXPECT_EQ(zone("phone"), answered.get());
  EXPECT_FALSE(answered->get_component<tw::Collider2D>()->enabled());
}

TEST_F(DayNight, APlayerInTheBedsZoneAtNightfallIsOfferedTheBed) {
  cycleDuration = 1;
  open(1);
  find("Walker").transform().set_position({0, 0.5f, 0});
  engine.run_frames(30);
  EXPECT_NE(label(), "");
  EXPECT_EQ(std::string(kDayMessage).rfind(label(), 0), 0u) << label();  // the day's message, being written
  EXPECT_FALSE(find("ActionButton").active_self());

  // Nightfall at about 1 s; "Go to bed" takes 0.9 s to write, then its button shows.
  engine.run_frames(130);
  ASSERT_FALSE(cycle().enabled());
  EXPECT_EQ(label(), "Go to bed");
  EXPECT_TRUE(find("ActionButton").active_self());
  EXPECT_EQ(writer().currAction, EventReciever::actions::Sleep);
}

}  // namespace
