// Accessibility on the real night: captions of sound cues with the side they come from, the
// brightness setting's effect on the drawn night, the jump-scare setting on the spider's
// picture, and the settings' round trip through the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/assets.hpp"
#include "content/map_data.hpp"
#include "flash_meter.hpp"
#include "home/event_reciever.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/brightness_screen.hpp"
#include "play/captions.hpp"
#include "play/focus_column.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/night_look.hpp"
#include "play/settings_screen.hpp"
#include "scenes/bed_room_scene.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/the_void_scene.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"
#include "world/scare_picture.hpp"
#include "world/spider.hpp"

namespace {

// One frame at 60 a second, so frame counts below read as time: 30 frames are half a second, 120 *
// 60 are two minutes.
constexpr double kDt = 1.0 / 60.0;

// Runs real scenes on an engine with no renderer; the tests that look at pixels add their own. A
// test writes its values into the process-wide settings(), then loads a scene, steps it with fixed
// frames and reads the result back from the scene's objects. The settings outlive the fixture, so
// TearDown has to put them back.
struct Access : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    // Installed before any scene loads, so what a test writes to mem, such as "Level", is in place
    // when the scene is built.
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    engine.register_scene("Gameplay",
                          [](tw::Scene& s) { build_gameplay_scene(s, tw::content::default_forest_map_path()); });
    engine.register_scene("BedRoom", [](tw::Scene& s) { s.create_object("Home"); });
    // A fixed seed makes what is drawn from tw::random() repeat from run to run.
    tw::random().set_seed(3);
  }
  // Members are destroyed in reverse order, so audio and mem go before engine. The service is
  // taken out and the prefs pointer cleared here, while both objects still exist. Volume and
  // sorting layers are global too and go back to plain values for the next test.
  void TearDown() override {
    settings().values().access = AccessSettings{};
    settings().values().access.Apply();
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
    tw::set_sorting_layers({"Default"});
  }
  // Loads a fresh night and gives it half a second to settle. Settings meant to hold from the
  // start must be written before the call, and object pointers are fetched again after it. It
  // returns void because ASSERT_TRUE needs that.
  void night() {
    ASSERT_TRUE(engine.load_now("Gameplay"));
    engine.run_frames(30, kDt);
  }
  tw::GameObject* player() { return engine.scene()->find("Player"); }
  // The board's lines about `what` (a giant walking nearby has its own).
  std::vector<std::string> captions(const std::string& what) {
    std::vector<std::string> out;
    // A board already being destroyed is passed over, so its leftover lines don't count. The match
    // is by substring: "dogs" finds "[dogs running ...]", and "[" finds any line with a bracket.
    for (CaptionBoard* b : engine.scene()->find_objects_of_type<CaptionBoard>())
      if (!b->destroying())
        for (const std::string& l : b->Lines())
          if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
  }
  // Reads the text object on screen where captions() asks the boards, so a test can tell a line
  // that is held from one that is displayed. A missing CaptionText counts as not shown.
  bool shown(const std::string& line) {
    tw::GameObject* t = engine.scene()->find("CaptionText");
    return t && t->get_component<tw::Text>()->text.find(line) != std::string::npos;
  }
  // Copies the spawner's own dog, as a child of the spawner, dx units beside the player: negative
  // is left, positive right. The dog is made without the spawner's own code, so the player is
  // handed to it here. The night must hold at least one DogSpawner.
  void dog_at(float dx) {
    DogSpawner* sp = engine.scene()->find_objects_of_type<DogSpawner>().front();
    const tw::Vec3 p = player()->transform().position();
    tw::GameObject& dog = engine.scene()->instantiate(*sp->doggy, {p.x + dx, p.y, 0}, {}, &sp->game_object());
    dog.get_component<Dog>()->SetPlayer(player());
  }
};

TEST_F(Access, ADogSpawnedOnEitherSideIsCaptionedWithItsSideOnlyWhileCaptionsAreOn) {
  struct Case {
    bool captions;
    float dx;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {true, -12, {"[dogs running \u2190]"}}, {true, 12, {"[dogs running \u2192]"}}, {false, -12, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dx);
    settings().values().access.captions = k.captions;
    night();
    // Shows that a line found after dog_at comes from that dog and was not there already.
    ASSERT_TRUE(captions("dogs").empty());
    dog_at(k.dx);
    engine.run_frames(3, kDt);
    EXPECT_EQ(captions("dogs"), k.lines);
    EXPECT_EQ(shown("dogs running"), k.captions);
    if (k.captions) {
      // A dog running on is captioned again; the line goes once no cue renews it.
      engine.run_frames(60, kDt);
      EXPECT_EQ(captions("dogs").size(), 1u) << "the same cue again renews its line, it adds none";
      // With the dogs gone nothing renews the line, so it should run out after kShowSeconds. The
      // extra 0.2 s is a margin of 12 frames.
      for (Dog* d : engine.scene()->find_objects_of_type<Dog>()) engine.scene()->destroy(d->game_object());
      engine.run_frames(static_cast<int>((CaptionBoard::kShowSeconds + 0.2f) * 60), kDt);
      EXPECT_TRUE(captions("dogs").empty());
      EXPECT_FALSE(shown("dogs running"));
    }
  }
}

// Calls the spider's trigger directly with the player's collider, once to wake it and once to end
// it, then samples the picture's alpha after one frame and after half a second. Whatever the
// setting draws, the spider's own ending must keep its timing.
TEST_F(Access, TheJumpScareSettingSetsWhatThePictureDrawsAndTheSpiderStillEnds) {
  struct Case {
    JumpScare scare;
    // A factor, not an alpha: 1 expects the authored alpha unchanged, 0 expects nothing drawn.
    float alphaAtHalfASecond;  // of the authored alpha
    bool caption;
  };
  const Case cases[] = {{JumpScare::Full, 1, false},
                        {JumpScare::Dimmed, ScarePicture::kDimmed, false},
                        {JumpScare::CaptionOnly, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.scare));
    settings().values().access.jumpScare = k.scare;
    settings().values().access.captions = k.caption;
    night();
    spider* sp = engine.scene()->find_objects_of_type<spider>().front();
    // Held as a Ref because the last check asks whether the object still exists; the plain pointer
    // sp can't answer that and must not be used once the spider is gone.
    tw::Ref<tw::GameObject> spiderGo = &sp->game_object();
    auto* body = player()->get_component<tw::CircleCollider2D>();
    sp->on_trigger_enter(*body);  // wakes
    engine.frame(kDt);
    sp->on_trigger_enter(*body);  // ends: the picture shows for a second
    tw::GameObject* pic = sp->spiderPNG.get();
    ASSERT_TRUE(pic && pic->active_in_hierarchy());
    auto* scare = pic->get_component<ScarePicture>();
    engine.frame(kDt);
    const float first = scare->picture->color.a;
    // With the single frame above this makes 30 frames, the half second the case table speaks of.
    engine.run_frames(29, kDt);
    EXPECT_NEAR(scare->picture->color.a, scare->authoredAlpha * k.alphaAtHalfASecond, 1e-3);
    // Only the dimmed picture has to ease in: its alpha after the first frame must be under half
    // of what it reaches at half a second.
    if (k.scare == JumpScare::Dimmed) {
      EXPECT_LT(first, scare->picture->color.a * 0.5f) << "faded in, not popped";
    }
    EXPECT_EQ(captions("spider"), k.caption ? std::vector<std::string>{"[spider]"} : std::vector<std::string>{});
    // 1 + 29 + 40 frames are 70, about 1.17 s after the second touch, so the one-second ending is
    // past.
    engine.run_frames(40, kDt);
    EXPECT_FALSE(spiderGo) << "the spider goes a second after the end, whatever is drawn";
  }
}

// Draws the same night at four rising exposures into a small windowless renderer and compares the
// mean luminance of the frames read back.
TEST_F(Access, BrightnessMovesTheDrawnNightsMeanLuminanceTheWayAsked) {
  tw::RendererDef d;
  d.logical_w = 320;
  d.logical_h = 180;
  d.window = false;
  std::unique_ptr<tw::Renderer> r = tw::Renderer::create(d);
  ASSERT_TRUE(r);
  // The engine gets a raw pointer while r owns the renderer, so the service is removed at the end
  // of the test, before r goes out of scope.
  engine.add_service(r.get());
  // Below any possible mean, so the first exposure passes and only sets the mark for the next.
  double last = -1;
  for (float exposure : {0.5f, 1.0f, 1.6f, 2.5f}) {
    SCOPED_TRACE(exposure);
    settings().values().access.exposure = exposure;
    settings().values().access.Apply();
    // Seeded again before each load, so the nights draw the same random numbers and differ by
    // exposure alone.
    tw::random().set_seed(3);
    night();
    engine.run_frames(60, kDt);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(r->read_frame(rgba, w, h));
    double sum = 0;
    // Steps through four-byte RGBA pixels. The weights are the Rec. 709 ones, which hold for
    // linear light, so each channel goes through flash::linear before it is weighted.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
      sum +=
          0.2126 * flash::linear(rgba[i]) + 0.7152 * flash::linear(rgba[i + 1]) + 0.0722 * flash::linear(rgba[i + 2]);
    const double mean = sum / (w * h);
    std::printf("exposure %.1f: mean luminance %.4f\n", exposure, mean);
    // Each step must gain more than 5 percent: after a mean of 0.020 the next has to exceed 0.021.
    EXPECT_GT(mean, last * 1.05) << "brighter each step";
    last = mean;
  }
  engine.remove_service(r.get());
}

TEST_F(Access, TheAccessibilityPageOpensFromTheSettingsAndItsKeysStayOnIt) {
  night();
  // Press and release get a frame each, so the game sees the key go down and come up again before
  // the next tap.
  auto tap = [&](tw::Key k) {
    engine.input().push_key(k, true);
    engine.frame(kDt);
    engine.input().push_key(k, false);
    engine.frame(kDt);
  };
  // A panel that is not found counts as closed, the same as one that is switched off.
  auto active = [&](const char* name) {
    tw::GameObject* g = engine.scene()->find(name, true);
    return g && g->active_in_hierarchy();
  };
  tap(tw::Key::Escape);
  engine.scene()->find("Settings", true)->get_component<tw::Button>()->click();
  engine.frame(kDt);
  ASSERT_TRUE(active("SettingsPanel"));
  tw::GameObject* row = nullptr;
  // Finds the row by its kind, so the test does not depend on the row's name or place in the list.
  engine.scene()->visit_objects([&](tw::GameObject& g) {
    if (auto* r = g.get_component<SettingRow>(); r && r->kind == SettingKind::Accessibility) row = &g;
  });
  ASSERT_NE(row, nullptr);
  row->get_component<tw::Button>()->click();
  engine.frame(kDt);
  ASSERT_TRUE(active("AccessPanel"));
  // Enter presses the page's first row (reduce flashing), not a row of the screen under it.
  const GameSettings before = settings().values();
  tap(tw::Key::Enter);
  EXPECT_TRUE(settings().values().access.reduceFlashing);
  EXPECT_GT(tw::light_easing(), 0) << "in effect at once";
  // A changed text speed would mean that Enter had also reached the settings screen underneath.
  EXPECT_EQ(settings().values().textSpeed, before.textSpeed);
  // Escape leaves the page for the settings, and only then the settings for the pause.
  tap(tw::Key::Escape);
  EXPECT_FALSE(active("AccessPanel"));
  EXPECT_TRUE(active("SettingsPanel"));
  tap(tw::Key::Escape);
  EXPECT_FALSE(active("SettingsPanel"));
  EXPECT_TRUE(active("PausePanel"));
}

// The brightness screen from the accessibility page: its keys are its own while it is shown,
// and the Escape that closes it leaves the page open.
TEST_F(Access, TheBrightnessScreenOpensFromTheAccessibilityPageAndGivesItBack) {
  night();
  auto tap = [&](tw::Key k) {
    engine.input().push_key(k, true);
    engine.frame(kDt);
    engine.input().push_key(k, false);
    engine.frame(kDt);
  };
  auto active = [&](const char* name) {
    tw::GameObject* g = engine.scene()->find(name, true);
    return g && g->active_in_hierarchy();
  };
  tap(tw::Key::Escape);
  engine.scene()->find("Settings", true)->get_component<tw::Button>()->click();
  engine.frame(kDt);
  tw::GameObject* row = nullptr;
  engine.scene()->visit_objects([&](tw::GameObject& g) {
    if (auto* r = g.get_component<SettingRow>(); r && r->kind == SettingKind::Accessibility) row = &g;
  });
  ASSERT_NE(row, nullptr);
  row->get_component<tw::Button>()->click();
  engine.frame(kDt);
  ASSERT_TRUE(active("AccessPanel"));
  // The page's own focus column is kept, so the test can see whether keys meant for the brightness
  // screen also move the page's focus.
  SettingsScreen* page = engine.scene()->find("AccessPanel", true)->get_component<SettingsScreen>();
  FocusColumn* column = page->column.get();
  // Walks down until the brightness row has the focus. It ends only because the page holds such a
  // row, and each item passed on the way must carry a SettingRow.
  while (column->items[static_cast<std::size_t>(column->focused)]->get_component<SettingRow>()->kind !=
         SettingKind::BrightnessCheck)
    tap(tw::Key::Down);
  const int focus = column->focused;
  tap(tw::Key::Enter);
  ASSERT_TRUE(active("BrightnessScreen"));
  // Down would move the page's focus if it leaked through; Right raises the exposure one step,
  // from the default 1.0 to 1.1.
  tap(tw::Key::Down);
  tap(tw::Key::Right);
  EXPECT_EQ(column->focused, focus) << "the page under it keeps still";
  EXPECT_FLOAT_EQ(settings().values().access.exposure, 1.1f);
  // The stored setting and the light in effect must agree while the screen is still open.
  EXPECT_FLOAT_EQ(tw::light_exposure(), 1.1f);
  tap(tw::Key::Escape);
  EXPECT_FALSE(active("BrightnessScreen"));
  EXPECT_TRUE(active("AccessPanel")) << "the Escape that closed the screen is not the page's";
  EXPECT_TRUE(settings().values().access.brightnessSet);
  tap(tw::Key::Down);
  EXPECT_NE(column->focused, focus) << "the page has its keys back";
}

// The screen lights its ground with night_look::ambient_light: that is what the renderer makes
// of the night's ambient and grade on a lit white sprite, at every exposure.
TEST_F(Access, TheBrightnessScreensLightIsWhatTheNightsAmbientAndGradeDraw) {
  tw::RendererDef d;
  d.logical_w = 160;
  d.logical_h = 90;
  d.window = false;
  std::unique_ptr<tw::Renderer> r = tw::Renderer::create(d);
  ASSERT_TRUE(r);
  engine.add_service(r.get());
  // The smallest scene that shows the night's light: one global light with the night's ambient
  // values, a camera with the night's tint, and a white sprite, so the pixel colour comes from
  // light and grade alone.
  engine.register_scene("Lit", [](tw::Scene& s) {
    auto& light = s.create_object("GlobalLight").add_component<tw::Light2D>();
    light.light_type = tw::LightType::Global;
    light.intensity = night_look::kAmbient;
    light.color = night_look::kAmbientColor;
    tw::GameObject& cam = s.create_object("Camera");
    cam.transform().set_position({0, 0, -10});
    // Half the view's height, so the camera sees 4 units by about 7.1; the wall, scaled by 20, is
    // there to fill the middle of it.
    cam.add_component<tw::Camera>().orthographic_size = 2;
    auto& post = cam.add_component<tw::PostProcessVolume>();
    // Vignette and grain would change a pixel by its place or by noise, and the comparison needs
    // neither.
    post.vignette = false;
    post.grain = false;
    post.grading_tint = night_look::kGradingTint;
    tw::GameObject& wall = s.create_object("White");
    wall.transform().set_local_scale({20, 20, 1});
    wall.add_component<tw::SpriteRenderer>().sprite = tw::content::sprite("white");
  });
  for (float e : {0.5f, 1.0f, 1.6f, 2.5f}) {
    SCOPED_TRACE(e);
    tw::set_light_exposure(e);
    ASSERT_TRUE(engine.load_now("Lit"));
    engine.run_frames(2, kDt);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(r->read_frame(px, w, h));
    // The centre pixel's first byte: in a 160 by 90 frame that is (45 * 160 + 80) * 4 = 29120.
    const std::uint8_t* mid = &px[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
    const tw::Color want = night_look::ambient_light(e);
    // Three steps of 255, a little over one percent, leave room for rounding on the way through
    // the renderer.
    EXPECT_NEAR(mid[0], want.r * 255, 3);
    EXPECT_NEAR(mid[1], want.g * 255, 3);
    EXPECT_NEAR(mid[2], want.b * 255, 3);
  }
  engine.remove_service(r.get());
}

// The home's ringing phone and the void's heartbeat are captioned while captions are on, and
// not at all while they are off.
TEST_F(Access, ThePhoneAndTheHeartbeatAreCaptionedOnlyWithCaptionsOn) {
  register_the_void_scene(engine);
  engine.register_scene("RealBedRoom", build_bed_room_scene);
  // Empty scenes under these names let a change to either one load without building the real
  // thing.
  engine.register_scene("DayStatus", [](tw::Scene&) {});
  engine.register_scene("Menu", [](tw::Scene&) {});
  struct Case {
    const char* scene;
    int night;
    const char* line;
  };
  // The night is written to "Level" before the load: the phone is expected on night 2, the void's
  // heartbeat on night 4.
  const Case cases[] = {{"RealBedRoom", 2, "[phone ringing]"}, {"TheVoid", 4, "[heartbeat]"}};
  for (const Case& k : cases)
    for (bool on : {true, false}) {
      SCOPED_TRACE(std::string(k.scene) + (on ? " captions on" : " captions off"));
      settings().values().access.captions = on;
      mem.set_int("Level", k.night);
      ASSERT_TRUE(engine.load_now(k.scene));
      engine.run_frames(30, kDt);
      const std::vector<std::string> none;
      // Searching for "[" gathers each bracketed line, so a second, unexpected caption would fail
      // the case as well.
      EXPECT_EQ(captions("["), on ? std::vector<std::string>{k.line} : none);
      EXPECT_EQ(shown(k.line), on);
    }
}

// Dialogue lines wait for the player: a phone call's line and a poem are still up after two
// minutes without a touch, and go on at the player's press.
TEST_F(Access, DialogueLinesAndPoemsNeverCloseByThemselves) {
  engine.register_scene("RealBedRoom", build_bed_room_scene);
  engine.register_scene("DayStatus", [](tw::Scene&) {});
  mem.set_int("Level", 2);
  ASSERT_TRUE(engine.load_now("RealBedRoom"));
  engine.run_frames(2, kDt);
  auto* writer = engine.scene()->find_object_of_type<EventReciever>();
  ASSERT_NE(writer, nullptr);
  // Starts the call by setting the action and running its handler directly, without walking the
  // player to the phone.
  writer->currAction = EventReciever::actions::Call2;
  writer->ChandleAction();
  engine.run_frames(120 * 60, kDt);
  EXPECT_EQ(writer->currState, EventReciever::State::dialogue);
  // Still the first line after 7200 frames; one press must then move on by exactly one.
  EXPECT_EQ(writer->line, 0);
  ASSERT_TRUE(writer->DialogueBox && writer->DialogueBox->active_self());
  engine.input().push_key(tw::Key::Enter, true);
  engine.frame(kDt);
  engine.input().push_key(tw::Key::Enter, false);
  engine.frame(kDt);
  EXPECT_EQ(writer->line, 1) << "the press goes on";

  // The same wait for a poem, which is put down by a touch where the call went on with a key.
  movement* m = player()->get_component<movement>();
  m->readPoem(1);
  engine.run_frames(120 * 60, kDt);
  EXPECT_EQ(m->playerState, movement::State::Poem);
  ASSERT_TRUE(m->poem1 && m->poem1->active_self());
  const tw::Vec2 at{640, 360};
  engine.input().push_touch(0, at, tw::TouchPhase::Began);
  engine.frame(kDt);
  engine.input().push_touch(0, at, tw::TouchPhase::Ended);
  engine.frame(kDt);
  EXPECT_FALSE(m->poem1->active_self()) << "a touch puts it down";
}

// First half: a store's JSON is parsed into fresh settings and must give back what was put in.
// Second half: one file mixes bad values with a good one, and Parse must still succeed, keep the
// good one and name the others.
TEST(AccessSettingsFile, ValuesRoundTripAndBadOnesFallBackOneByOne) {
  GameSettings out;
  out.access.reduceFlashing = true;
  out.access.shakeStrength = 0.3f;
  out.access.jumpScare = JumpScare::CaptionOnly;
  out.access.captions = true;
  out.access.exposure = 1.7f;
  out.access.contentNoteOff = true;
  out.access.brightnessSet = true;
  SettingsStore s;
  s.values() = out;
  GameSettings in;
  std::string bad;
  ASSERT_TRUE(SettingsStore::Parse(s.ToJson(), in, bad));
  EXPECT_EQ(bad, "");
  EXPECT_TRUE(in.access.reduceFlashing);
  EXPECT_FLOAT_EQ(in.access.shakeStrength, 0.3f);
  EXPECT_EQ(in.access.jumpScare, JumpScare::CaptionOnly);
  EXPECT_TRUE(in.access.captions);
  EXPECT_FLOAT_EQ(in.access.exposure, 1.7f);
  EXPECT_TRUE(in.access.contentNoteOff);
  EXPECT_TRUE(in.access.brightnessSet);

  GameSettings fallback;
  bad.clear();
  // The bad values fail in different ways: 1.5 and 0.1 are out of range, "Loud" is no jump-scare
  // choice, and 1 and "yes" are not booleans. The valid reduceFlashing among them must survive.
  ASSERT_TRUE(SettingsStore::Parse(R"({"version": 1, "access": {"shakeStrength": 1.5, "exposure": 0.1,
      "jumpScare": "Loud", "captions": 1, "reduceFlashing": true, "brightnessSet": "yes"}})",
                                   fallback, bad));
  // The whole string is compared, so the order counts too; it is not the order of the keys in the
  // JSON above.
  EXPECT_EQ(bad, "access.shakeStrength, access.captions, access.exposure, access.brightnessSet, access.jumpScare");
  EXPECT_FALSE(fallback.access.brightnessSet) << "not recorded: the screen shows";
  EXPECT_TRUE(fallback.access.reduceFlashing);
  EXPECT_FLOAT_EQ(fallback.access.shakeStrength, 1);
  EXPECT_FLOAT_EQ(fallback.access.exposure, 1);
  EXPECT_EQ(fallback.access.jumpScare, JumpScare::Full);
  EXPECT_FALSE(fallback.access.captions);
}

}  // namespace
