// The home's text writer, trigger zones, phone and dialogues on a small room built in code and
// driven frame by frame on the real runtime headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "home/event_reciever.hpp"
#include "home/event_sender.hpp"
#include "home/home_keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "progression/shop.hpp"
#include "scenes/shop_menu.hpp"

namespace {

using A = EventReciever::actions;
constexpr double kStep = 0.01;
constexpr float kCanvasScale = 0.015f;  // world units per canvas unit

tw::AnimatorControllerRef phone_controller() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->params = {{"recieved", tw::AnimParamType::Bool}};
  tw::AnimState idle;
  idle.name = "idle";
  c->states = {idle};
  return c;
}

struct Home : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  // One folder per test process: ctest runs the cases side by side.
  std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("tw_home_writer_test_" + std::to_string(::getpid()));
  tw::Scene* s = nullptr;
  EventReciever* w = nullptr;
  tw::Text* label = nullptr;
  tw::RectTransform* labelRect = nullptr;
  tw::Button* button = nullptr;
  tw::GameObject* box = nullptr;
  tw::GameObject* playerGo = nullptr;
  movement* pm = nullptr;
  tw::AudioSource* typing = nullptr;
  tw::GameObject* phone = nullptr;
  tw::Light2D* phoneLight = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    tw::random().set_seed(3);
    engine.add_service(&audio);
    engine.register_scene("DayStatus", [](tw::Scene&) {});
    std::filesystem::create_directories(data / "dialogue");
    setenv("TW_DATA_DIR", data.c_str(), 1);
    dialogue("one.txt", "one\ntwo\nthree");
  }
  void TearDown() override {
    engine.remove_service(&audio);
    unsetenv("TW_DATA_DIR");
    std::filesystem::remove_all(data);
    tw::set_prefs(nullptr);
  }
  void dialogue(const std::string& file, const std::string& text) { std::ofstream(data / "dialogue" / file) << text; }

  // A small room: the player with its "EventRec" writer, a world-space label, the action button,
  // the box, and a phone at (-5, 0) offering Call1. `tweak` runs before the scene loads.
  void build(const std::function<void()>& tweak = {}) {
    s = &engine.load_empty("BedRoom");
    playerGo = &s->create_object("Player");
    playerGo->tag = "Player";
    auto& body = playerGo->add_component<tw::Rigidbody2D>();
    playerGo->add_component<tw::CircleCollider2D>().set_radius(0.3f);
    pm = &playerGo->add_component<movement>();
    pm->rb = &body;
    tw::GameObject& rec = s->create_object("EventRec", playerGo);
    rec.tag = "EventRec";
    auto& feel = rec.add_component<tw::CircleCollider2D>();
    feel.set_trigger(true);
    feel.set_radius(0.2f);
    w = &rec.add_component<EventReciever>();

    tw::GameObject& canvasGo = s->create_object("Canvas");
    canvasGo.transform().set_local_scale({kCanvasScale, kCanvasScale, 1});
    canvasGo.add_component<tw::Canvas>().mode = tw::Canvas::Mode::WorldSpace;
    canvasGo.add_component<tw::RectTransform>().size_delta = {1400, 800};
    box = &s->create_object("DialogueBox", &canvasGo);
    tw::GameObject& labelGo = s->create_object("MessageText", &canvasGo);
    labelRect = &labelGo.add_component<tw::RectTransform>();
    label = &labelGo.add_component<tw::Text>();
    tw::GameObject& ui = s->create_object("UI");
    ui.add_component<tw::Canvas>();
    tw::GameObject& buttonGo = s->create_object("ActionButton", &ui);
    buttonGo.add_component<tw::RectTransform>().size_delta = {200, 80};
    buttonGo.add_component<tw::Image>();
    button = &buttonGo.add_component<tw::Button>();
    tw::GameObject& typeGo = s->create_object("TypeSound");
    typing = &typeGo.add_component<tw::AudioSource>();
    typing->clip = tw::AudioClip::from_mono("typing", 44100, std::vector<float>(4410, 0.3f));
    w->text = label;
    w->button = button;
    w->DialogueBox = box;
    w->textAudio = &typeGo.add_component<playTypeAudio>();
    w->Dialogue1 = "dialogue/one.txt";
    w->Dialogue2 = "dialogue/one.txt";
    w->Dialogue3 = "dialogue/one.txt";

    phone = &s->create_object("phone");
    phone->transform().set_position({-5, 0, 0});
    auto& ring = phone->add_component<tw::AudioSource>();
    ring.clip = tw::AudioClip::from_mono("ring", 44100, std::vector<float>(44100, 0.2f));
    ring.loop = true;
    ring.play_on_awake = true;
    phoneLight = &phone->add_component<tw::Light2D>();
    phone->add_component<tw::Animator>().controller = phone_controller();
    sender(*phone, "The phone rings", true, A::Call1, 1);
    if (tweak) tweak();
    s->load();
    step();
  }
  EventSender& sender(tw::GameObject& go, const std::string& message, bool withButton, A act, int priority) {
    auto& e = go.add_component<EventSender>();
    e.EventRec = &w->game_object();
    e.eventColRad = 1;
    e.TextPos = {0, 1};
    e.textMessage = message;
    e.withButton = withButton;
    e.act = act;
    e.priority = priority;
    return e;
  }
  tw::GameObject& object_at(const char* name, tw::Vec2 p) {
    tw::GameObject& g = s->create_object(name);
    g.transform().set_position({p.x, p.y, 0});
    return g;
  }

  void step(int n = 1) { engine.run_frames(n, kStep); }
  void seconds(double t) { step(static_cast<int>(t / kStep + 0.5)); }
  void teleport(tw::Vec2 p) {
    playerGo->get_component<tw::Rigidbody2D>()->set_position(p);
    step(3);  // the step that sees the overlap, then its delivery
  }
  void write(const std::string& t, bool withButton = false, A act = A::Sleep) {
    w->WriteText(t, 330, {0, 0, 0}, 0, withButton, act, 90);
  }
  // Runs until nothing is written or deleted and the label has stood still for a while (a
  // write racing a deletion goes on after the deletion cleared both flags).
  void settle() {
    std::string last = label->text;
    for (int i = 0, still = 0; i < 3000 && (w->textBuilding || w->textDeleting || still < 25); ++i) {
      step();
      still = label->text == last ? still + 1 : 0;
      last = label->text;
    }
  }
  void tap() {
    engine.input().push_touch(1, {20, 20}, tw::TouchPhase::Began);
    step();
    engine.input().push_touch(1, {20, 20}, tw::TouchPhase::Ended);
    step();
  }
  void key(tw::Key k) {
    engine.input().push_key(k, true);
    step();
    engine.input().push_key(k, false);
    step();
  }
  int errors_containing(const std::string& text) const {
    int n = 0;
    for (const auto& l : tw::log_lines()) n += l.level == tw::LogLevel::Error && l.text.find(text) != std::string::npos;
    return n;
  }
  bool logged(const std::string& text) const {
    for (const auto& l : tw::log_lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  bool button_shown() const { return button && button->game_object().active_self(); }
  int zones(const tw::GameObject& go) const {
    int n = 0;
    for (const tw::GameObject* c : go.children()) n += c->name == "EventCol(Clone)" && !c->destroying();
    return n;
  }
  // Answers the phone as a player does: walk up, wait for the button, click it.
  void answer() {
    teleport({-5, 0});
    settle();
    ASSERT_TRUE(button_shown());
    button->click();
  }
};

// ---------------------------------------------------------------------------------------------
// Writing and deleting

TEST_F(Home, LengthLimitRefusesTheWholeTextAndLeavesTheRunningOneAlone) {
  build();
  w->textSpeed = 0.001f;
  write(std::string(255, 'a'));
  settle();
  EXPECT_EQ(label->text, std::string(255, 'a'));
  EXPECT_EQ(errors_containing(EventReciever::MAXLENTRAERR), 0);

  write("hello");
  step(2);
  const std::string before = label->text;
  write(std::string(256, 'b'));
  EXPECT_EQ(errors_containing(EventReciever::MAXLENTRAERR), 1);
  EXPECT_EQ(label->text, before);
  EXPECT_EQ(w->curText, "hello");
  settle();
  EXPECT_EQ(label->text, "hello");  // the write that was running went on
  // Characters, not bytes: 255 two-byte letters fit.
  std::string wide;
  for (int i = 0; i < 255; ++i) wide += "\xC3\xA9";
  write(wide);
  EXPECT_EQ(errors_containing(EventReciever::MAXLENTRAERR), 1);
}

TEST_F(Home, WhatIsShownAtOnceAndWhatMakesASound) {
  struct Case {
    const char* text;
    bool withButton;
    std::string atOnce;  // the label right after WriteText
    bool building;       // still writing after WriteText
    bool sound;
  };
  const Case cases[] = {
      {"", true, "", false, false},                          // empty: set and cleared in one step, button at once
      {"a   ", false, "a   ", false, false},                 // spaces after the first: all at once, silent
      {"ab", true, "a", true, true},                         // a letter follows: a sound and a pause
      {"a b", false, "a ", true, true},                      // a space joins the letter before it
      {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9", true, true},  // a letter is never cut in half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    build();
    write(c.text, c.withButton, A::Poem2);
    EXPECT_EQ(label->text, c.atOnce);
    EXPECT_EQ(w->textBuilding, c.building);
    EXPECT_EQ(typing->is_playing(), c.sound);
    EXPECT_EQ(button_shown(), c.withButton && !c.building);
    settle();
    EXPECT_EQ(label->text, c.text);
    EXPECT_EQ(button_shown(), c.withButton);
    EXPECT_EQ(w->currAction, c.withButton ? A::Poem2 : A::Sleep);
  }
}

TEST_F(Home, DeletionTakesSomeLettersInPairs) {
  // "ab cd": d and c together, a pause, the space, a pause, then b and a together.
  for (int mlp : {1, 2}) {
    SCOPED_TRACE(mlp);
    build();
    w->delSpeedMlp = mlp;
    write("ab cd", true, A::Poem1);
    settle();
    const double pause = 0.1 / mlp;
    w->ClearText();
    EXPECT_FALSE(button_shown());
    EXPECT_EQ(w->currentTextPriority, -1);
    EXPECT_EQ(label->text, "ab ");
    seconds(pause * 0.5);
    EXPECT_EQ(label->text, "ab ");
    seconds(pause);
    EXPECT_EQ(label->text, "ab");
    EXPECT_TRUE(w->textDeleting);
    seconds(pause);
    EXPECT_EQ(label->text, "");
    EXPECT_FALSE(w->textDeleting);
    EXPECT_FALSE(w->textBuilding);
  }
}

TEST_F(Home, ANewTextReplacesOneBeingWrittenAtOnce) {
  build();
  write("hello", true, A::Poem1);
  seconds(0.15);
  EXPECT_EQ(label->text, "he");
  write("xyz");
  EXPECT_EQ(label->text, "x");  // no deletion of the old text: it is simply gone
  settle();
  EXPECT_EQ(label->text, "xyz");
  EXPECT_FALSE(button_shown());  // the cut text never completed, so its button never came
}

// Kept as designed: a deletion after a complete text is not stopped by a new text, and the two
// share the label until the deletion has used up its steps.
TEST_F(Home, ANewTextWhileADeletionRunsSharesTheLabelWithIt) {
  build();
  write("abcd");
  settle();
  w->ClearText();
  EXPECT_EQ(label->text, "abc");
  write("wxyz");
  EXPECT_EQ(label->text, "w");
  EXPECT_TRUE(w->textDeleting);
  EXPECT_TRUE(w->textBuilding);
  // Three deletion steps were left: each takes the last character of whatever is there.
  seconds(0.15);
  EXPECT_FALSE(w->textDeleting) << "the deletion ran out of steps and cleared both flags";
  EXPECT_FALSE(w->textBuilding) << "even though the new text is still being written";
  settle();
  // Its next step took the "w", the one after found the label empty and ended the deletion.
  EXPECT_EQ(label->text, "xyz");
}

TEST_F(Home, ClearTextOnEmptyLabelAndWhileDeleting) {
  build();
  write("ok", true, A::Poem1);
  settle();
  w->DeleteText();  // no sound, no flags
  EXPECT_TRUE(button_shown());
  w->ClearText();
  EXPECT_FALSE(w->textDeleting);  // nothing to delete: ends at once
  EXPECT_FALSE(button_shown());

  write("abcd", true, A::Poem1);
  settle();
  w->ClearText();
  button->game_object().set_active(true);
  w->ClearText();
  EXPECT_TRUE(logged("Text is building : can't delete"));
  EXPECT_TRUE(button_shown());  // the refused call changes nothing
  settle();
  EXPECT_EQ(label->text, "");
}

TEST_F(Home, CheckForTouchCountsOneFingerOrAClick) {
  build();
  struct Case {
    const char* what;
    std::function<void(tw::Input&)> input;
    bool touch;
  };
  const Case cases[] = {
      {"nothing", [](tw::Input&) {}, false},
      {"mouse down", [](tw::Input& in) { in.push_mouse_button(true); }, true},
      {"one finger down",
       [](tw::Input& in) {
         in.push_touch(1, {5, 5}, tw::TouchPhase::Began);
       },
       true},
      {"two fingers down",
       [](tw::Input& in) {
         in.push_touch(1, {5, 5}, tw::TouchPhase::Began);
         in.push_touch(2, {50, 5}, tw::TouchPhase::Began);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.input(engine.input());
    engine.input().begin_frame();
    EXPECT_EQ(EventReciever::CheckForTouch(), c.touch);
    engine.input().release_all();
    engine.input().begin_frame();
  }
}

// ---------------------------------------------------------------------------------------------
// Zones

TEST_F(Home, ZoneWritesAtItsPlaceAndDeletesOnExit) {
  tw::GameObject* bed = nullptr;
  build([&] {
    bed = &object_at("bed", {5, 2});
    sender(*bed, "Go to bed", true, A::Sleep, 3).textBoxWidth = 400;
  });
  ASSERT_EQ(zones(*bed), 1);
  const tw::GameObject* zone = bed->child(0);
  EXPECT_EQ(zone->transform().position().xy(), tw::Vec2(5, 2));
  teleport({5, 2});
  EXPECT_EQ(label->text, "G");
  EXPECT_EQ(w->currentTextPriority, 3);
  // The label's pivot at the zone + TextPos (0, 1), its rectangle 400 x 90.
  const tw::Vec2 at = labelRect->anchored_position * kCanvasScale;
  EXPECT_NEAR(at.x, 5, 1e-4);
  EXPECT_NEAR(at.y, 3, 1e-4);
  EXPECT_EQ(labelRect->size_delta, tw::Vec2(400, 90));
  settle();
  EXPECT_TRUE(button_shown());
  teleport({0, -3});
  EXPECT_TRUE(w->textDeleting);
  EXPECT_FALSE(button_shown());
  settle();
  EXPECT_EQ(label->text, "");
}

TEST_F(Home, ACollidersWithoutTheTagChangesNothing) {
  tw::GameObject* cat = nullptr;
  build([&] {
    sender(object_at("bed", {5, 0}), "Go to bed", true, A::Sleep, 3);
    cat = &object_at("cat", {0, -3});
    cat->add_component<tw::Rigidbody2D>();
    cat->add_component<tw::CircleCollider2D>().set_trigger(true);
  });
  cat->get_component<tw::Rigidbody2D>()->set_position({5, 0});
  step(3);
  EXPECT_EQ(label->text, "");
  cat->get_component<tw::Rigidbody2D>()->set_position({0, -3});
  step(3);
  EXPECT_FALSE(w->textDeleting);
  EXPECT_EQ(w->currentTextPriority, 0);
}

TEST_F(Home, TwoOverlappingZonesTheLaterEntryWinsAndEitherExitDeletes) {
  build([&] {
    sender(object_at("bed", {5, 0}), "Go to bed", false, A::Sleep, 3);
    sender(object_at("poem", {6.5f, 0}), "A page", true, A::Poem1, 1);
  });
  teleport({4.5f, 0});
  settle();
  EXPECT_EQ(label->text, "Go to bed");
  teleport({5.7f, 0});
  EXPECT_EQ(label->text, "A ");  // replaced at once (a space joins the letter before it)
  settle();
  EXPECT_TRUE(button_shown());
  teleport({6.5f, 0});  // out of the bed's zone only
  EXPECT_TRUE(w->textDeleting);
  settle();
  EXPECT_EQ(label->text, "");
}

TEST_F(Home, SetMessageLeavesExactlyOneZoneWithTheNewMessage) {
  build();
  auto* e = phone->get_component<EventSender>();
  e->SetMessage("first", false, A::Sleep, 2);
  e->SetMessage("second", true, A::Shop, 4);
  ASSERT_EQ(zones(*phone), 1);
  ASSERT_EQ(phone->children().size(), 1u);
  const auto* zone = phone->child(0)->get_component<EventCollider>();
  EXPECT_EQ(zone->textMessage, "second");
  EXPECT_TRUE(zone->withButton);
  EXPECT_EQ(zone->act, A::Shop);
  EXPECT_EQ(zone->priority, 4);
  EXPECT_EQ(zone->EventRec.get(), &w->game_object());
  EXPECT_FALSE(e->eventCol);  // the template is gone at once
}

TEST_F(Home, ThePhonesCallByNight) {
  struct Case {
    int level;  // 0: no stored night
    A act;
    const char* message;
    bool withButton;
    bool ringing;
  };
  const Case cases[] = {
      {1, A::Call1, "The phone rings", true, true}, {2, A::Call2, "The phone rings", true, true},
      {3, A::Call3, "The phone rings", true, true}, {4, A::Sleep, "there have been no calls today", false, false},
      {0, A::Call1, "The phone rings", true, true},  // the sender's own settings
      {7, A::Call1, "The phone rings", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    if (c.level) mem.set_int("Level", c.level);
    else mem.delete_key("Level");
    build([&] { phone->add_component<SetCall>(); });
    ASSERT_EQ(zones(*phone), 1);
    const auto* zone = phone->child(0)->get_component<EventCollider>();
    EXPECT_EQ(zone->act, c.act);
    EXPECT_EQ(zone->textMessage, c.message);
    EXPECT_EQ(zone->withButton, c.withButton);
    EXPECT_EQ(phone->get_component<tw::AudioSource>()->is_playing(), c.ringing);
    EXPECT_EQ(phone->get_component<tw::Animator>()->get_bool("recieved"), !c.ringing);
  }
}

// ---------------------------------------------------------------------------------------------
// The phone and its dialogue

TEST_F(Home, AnsweredCallIsReadLineByLineAndReleasesThePlayer) {
  build();
  ASSERT_EQ(pm->playerState, movement::State::Menu);
  answer();
  EXPECT_FALSE(phone->get_component<tw::AudioSource>()->is_playing());
  EXPECT_TRUE(phone->get_component<tw::Animator>()->get_bool("recieved"));
  const auto* zone = phone->child(0)->get_component<EventCollider>();
  EXPECT_EQ(zone->textMessage, "You are tired");
  EXPECT_FALSE(zone->withButton);
  EXPECT_FALSE(phone->child(0)->get_component<tw::Collider2D>()->enabled());
  EXPECT_FALSE(button_shown());
  EXPECT_EQ(w->currState, EventReciever::State::dialogue);
  EXPECT_TRUE(box->active_self());
  EXPECT_EQ(pm->playerState, movement::State::Freezed);
  EXPECT_EQ(w->lastPlayerState, movement::State::Menu);
  // The dialogue line's layout: 1000 x 200 at (0, -3.67).
  EXPECT_EQ(labelRect->size_delta, tw::Vec2(1000, 200));
  EXPECT_NEAR(labelRect->anchored_position.y * kCanvasScale, -3.67f, 1e-4);

  for (const char* expected : {"one", "two", "three"}) {
    SCOPED_TRACE(expected);
    settle();
    EXPECT_EQ(label->text, expected);
    tap();
  }
  EXPECT_EQ(w->currState, EventReciever::State::messages);
  EXPECT_FALSE(box->active_self());
  EXPECT_EQ(pm->playerState, movement::State::Menu);
  EXPECT_TRUE(w->textDeleting);  // the last line goes letter by letter after the box closed
  settle();
  EXPECT_EQ(label->text, "");
  teleport({-5.2f, 0});
  EXPECT_EQ(label->text, "") << "the phone's zone is switched off";
}

TEST_F(Home, TapsCutLinesAndOnlyOneFingerOrAClickOrAKeyCounts) {
  build();
  answer();
  seconds(0.15);
  EXPECT_EQ(label->text, "on");
  tap();  // cut: the rest of "one" never comes
  EXPECT_EQ(w->line, 1);
  EXPECT_EQ(label->text.substr(0, 1), "t");

  engine.input().push_touch(1, {20, 20}, tw::TouchPhase::Began);
  engine.input().push_touch(2, {80, 20}, tw::TouchPhase::Began);
  step();
  engine.input().push_touch(1, {20, 20}, tw::TouchPhase::Ended);
  engine.input().push_touch(2, {80, 20}, tw::TouchPhase::Ended);
  step();
  EXPECT_EQ(w->line, 1) << "two fingers never advance";

  engine.input().push_mouse_move({600, 300});
  engine.input().push_mouse_button(true);
  step();
  engine.input().push_mouse_button(false);
  step();
  EXPECT_EQ(w->line, 2) << "a click does";
  EXPECT_TRUE(w->textBuilding);
  key(tw::Key::Enter);  // the last line, cut while written: the dialogue closes, label empty
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(w->currState, EventReciever::State::messages);
  EXPECT_FALSE(box->active_self());
  EXPECT_EQ(pm->playerState, movement::State::Menu);
}

TEST_F(Home, ATrailingLineFeedIsOneMoreEmptyLine) {
  dialogue("one.txt", "one\r\ntwo\n");
  build();
  ASSERT_EQ(w->Dialogue1Lines, (std::vector<std::string>{"one\r", "two", ""}));
  answer();
  settle();
  key(tw::Key::Escape);
  settle();
  EXPECT_EQ(label->text, "two");
  tap();
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(w->currState, EventReciever::State::dialogue);
  tap();
  EXPECT_EQ(w->currState, EventReciever::State::messages);
}

TEST_F(Home, ATapInTheFirstSecondStopsThePhoneLightsFade) {
  dialogue("one.txt", "a first line long enough to be still written\nsecond");
  build();
  phoneLight->intensity = 1;
  answer();
  seconds(0.3);
  const float reached = phoneLight->intensity;
  EXPECT_LT(reached, 0.8f);
  EXPECT_GT(reached, 0.6f);
  tap();
  seconds(2);
  EXPECT_NEAR(phoneLight->intensity, reached, 0.02f);

  // Untouched, the light goes out in a second.
  build();
  phoneLight->intensity = 1;
  answer();
  seconds(1.2);
  EXPECT_FLOAT_EQ(phoneLight->intensity, 0);
}

TEST_F(Home, MissingDialogueLogsOnceAndTheCallShowsNothing) {
  build([&] { w->Dialogue2 = "dialogue/nowhere.txt"; });
  EXPECT_EQ(errors_containing("nowhere.txt"), 1);
  EXPECT_TRUE(w->Dialogue2Lines.empty());
  phone->get_component<EventSender>()->SetMessage("The phone rings", true, A::Call2, 1);
  answer();
  EXPECT_EQ(errors_containing("dialogue is empty"), 1);
  EXPECT_EQ(w->currState, EventReciever::State::messages);
  EXPECT_FALSE(box->active_self());
  EXPECT_EQ(pm->playerState, movement::State::Menu);
  EXPECT_EQ(label->text, "The phone rings") << "no line is written over the phone's message";
}

// ---------------------------------------------------------------------------------------------
// The other actions and the keys

TEST_F(Home, SleepRemovesTheButtonForTheRestOfTheVisit) {
  build([&] { sender(object_at("bed", {5, 0}), "Go to bed", true, A::Sleep, 3); });
  teleport({5, 0});
  settle();
  button->click();
  EXPECT_EQ(pm->playerState, movement::State::Freezed);
  EXPECT_TRUE(w->textDeleting);
  step();
  EXPECT_EQ(s->find("ActionButton", true), nullptr);
  settle();
  write("later", true, A::Sleep);
  settle();  // a text with a button has nothing to show it with, and no harm comes of it
  EXPECT_EQ(label->text, "later");
  seconds(3.1);
  EXPECT_TRUE(tw::scene_fade().busy()) << "GoToSleep fades to the day title after 3 s";
}

TEST_F(Home, ShopAndPoemActions) {
  Shop* shop = nullptr;
  build([&] {
    sender(object_at("jar", {5, 0}), "A jar of souls", true, A::Shop, 1);
    sender(object_at("page", {0, 5}), "A page", true, A::Poem2, 1);
    shop = &build_shop_menu(*s);
  });
  teleport({5, 0});
  settle();
  button->click();
  EXPECT_TRUE(shop->menuShown());
  EXPECT_TRUE(button_shown());
  EXPECT_EQ(w->currState, EventReciever::State::messages);
  EXPECT_EQ(pm->playerState, movement::State::Menu);
  shop->HideMenu();

  // A home without a shop says so, and nothing else changes.
  shop->game_object().set_active(false);
  button->click();
  EXPECT_TRUE(logged("no Shop in the scene"));
  EXPECT_FALSE(shop->menuShown());

  teleport({0, 5});
  settle();
  button->click();
  EXPECT_EQ(pm->playerState, movement::State::Poem);
  EXPECT_FALSE(button_shown());
}

TEST_F(Home, DeveloperKeysWriteAndClearATestMessage) {
  build();
  playerGo->get_component<tw::Rigidbody2D>()->set_position({2, -1});
  step(2);
  write("something else");
  key(tw::Key::T);
  EXPECT_EQ(label->text.substr(0, 1), "y");
  EXPECT_NEAR(labelRect->anchored_position.x * kCanvasScale, 2, 1e-3);
  EXPECT_EQ(labelRect->size_delta, tw::Vec2(330, 90));
  settle();
  EXPECT_EQ(label->text, "yolo looo");
  key(tw::Key::Y);
  EXPECT_TRUE(w->textDeleting);
  settle();
  EXPECT_EQ(label->text, "");
}

// Desktop comfort: Enter presses the shown button (and the Enter that answers a call is not
// also its first tap); a click, Enter or Escape puts a poem down.
TEST_F(Home, KeysPressTheButtonAndPutAPoemDown) {
  HomeKeys* keys = nullptr;
  tw::GameObject* page = nullptr;
  build([&] {
    keys = &s->create_object("Controls").add_component<HomeKeys>();
    keys->writer = w;
    keys->player = pm;
    page = &s->create_object("poem1");
    pm->poem1 = page;
  });
  teleport({-5, 0});
  settle();
  key(tw::Key::Enter);
  EXPECT_EQ(w->currState, EventReciever::State::dialogue);
  EXPECT_EQ(w->line, 0);
  settle();
  EXPECT_EQ(label->text, "one");
  for (int i = 0; i < 3; ++i) tap();
  ASSERT_EQ(w->currState, EventReciever::State::messages);

  struct Case {
    const char* what;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"Enter", [&] { key(tw::Key::Enter); }},
      {"Escape", [&] { key(tw::Key::Escape); }},
      {"a click",
       [&] {
         engine.input().push_mouse_button(true);
         step();
         engine.input().push_mouse_button(false);
         step();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pm->readPoem(1);
    step(2);
    ASSERT_EQ(pm->playerState, movement::State::Poem);
    c.press();
    EXPECT_EQ(pm->playerState, movement::State::Move);
    EXPECT_FALSE(page->active_self());
  }
}

}  // namespace

namespace {

// The player's text speed: instant writes the whole text at once, with its button and no
// typing; fast halves each pause.
TEST_F(Home, TheTextSpeedSettingPacesTheWriter) {
  SettingsStore options;
  set_settings(&options);
  options.values().textSpeed = TextSpeed::Instant;
  build();
  write("Go to bed", true, A::Sleep);
  EXPECT_EQ(label->text, "Go to bed");
  EXPECT_FALSE(w->textBuilding);
  EXPECT_FALSE(typing->is_playing());
  EXPECT_TRUE(button_shown());

  auto letters_after = [&](TextSpeed speed, double t) {
    options.values().textSpeed = speed;
    build();
    write("abcdefghijklmnopqrstuvwxyz");
    seconds(t);
    return label->text.size();
  };
  const std::size_t normal = letters_after(TextSpeed::Normal, 0.5);
  const std::size_t fast = letters_after(TextSpeed::Fast, 0.5);
  EXPECT_GT(normal, 1u);
  EXPECT_NEAR(static_cast<double>(fast), 2.0 * static_cast<double>(normal), 2.0);
  set_settings(nullptr);
}

}  // namespace
