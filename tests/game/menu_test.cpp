// The main menu on the real runtime: what it shows for the stored game, what its start stores,
// the new game and continue controls, and its keys, mouse and touch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "home/options.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_engine.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/brightness_screen.hpp"
#include "play/game_settings.hpp"
#include "play/load_game.hpp"
#include "play/menu_controls.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/placeholder_scenes.hpp"

namespace {

struct Menu : ::testing::Test {
  tw::Engine engine;
  std::string path;
  std::unique_ptr<tw::Prefs> store;
  SettingsStore firstStart;  // in memory, never set: the menu opens on the brightness screen once

  void SetUp() override {
    tw::log_set_echo(false);
    path = ::testing::TempDir() + "menu_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    std::remove(path.c_str());
    store = std::make_unique<tw::Prefs>(path);
    tw::set_prefs(store.get());
    set_settings(&firstStart);
    register_placeholder_scenes(engine);
    register_menu_scene(engine);
    engine.register_scene("BedRoom", [](tw::Scene&) {});  // where the menu leads; its own tests are elsewhere
    tw::log_clear();
  }
  void TearDown() override {
    set_settings(nullptr);
    tw::set_prefs(nullptr);
    store.reset();
    // The file, its backup, its lock and any copy set aside as corrupt.
    const std::filesystem::path file(path);
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
      if (e.path().filename().string().rfind(file.filename().string(), 0) == 0) std::filesystem::remove(e.path());
  }
  // The menu as a player finds it: at the first start the brightness screen comes first, and
  // Enter takes its Done.
  void open_menu() {
    ASSERT_TRUE(engine.load_now("Menu"));
    frames(2);
    if (brightness_shown()) tap(tw::Key::Enter);
    ASSERT_FALSE(brightness_shown());
  }
  bool brightness_shown() {
    tw::GameObject* g = find("BrightnessScreen");
    return g && g->active_in_hierarchy();
  }
  void frames(int n) { engine.run_frames(n, 1.0 / 60.0); }
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
  tw::GameObject* find(const char* name) { return engine.scene()->find(name, true); }
  LoadGame& menu() { return *find("LoadGame")->get_component<LoadGame>(); }
  MenuControls& controls() { return *find("LoadGame")->get_component<MenuControls>(); }
  std::string focused() { return controls().buttons[static_cast<std::size_t>(controls().focused)]->name; }
  void tap(tw::Key k) {
    engine.input().push_key(k, true);
    frames(1);
    engine.input().push_key(k, false);
    frames(1);
  }
  tw::Vec2 centre_of(const char* name) {
    tw::Rect r;
    EXPECT_TRUE(tw::ui::screen_rect_of(*find(name), r));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  bool logged(const std::string& part, tw::LogLevel level) const {
    for (const auto& l : tw::log_lines())
      if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  // What a fresh read of the file holds: what the menu saved.
  int on_disk(const char* key) const { return tw::Prefs(path).get_int(key, -1); }
};

TEST_F(Menu, FreshStoreHidesContinueAndStoresItsStart) {
  engine.time().set_target_frame_rate(60);
  open_menu();
  EXPECT_TRUE(logged("There is no save data!", tw::LogLevel::Warning));
  EXPECT_FALSE(find("Continue")->active_self());
  EXPECT_TRUE(find("NewGame")->active_in_hierarchy());
  EXPECT_EQ(menu().currentLevel, 1);
  EXPECT_EQ(engine.time().target_frame_rate(), 300);
  EXPECT_EQ(on_disk("fps"), 1);
  EXPECT_EQ(on_disk("Started"), 1);
  EXPECT_EQ(on_disk("Level"), -1);  // the start stores no night
  EXPECT_EQ(focused(), "NewGame");  // the hidden button cannot hold the focus
}

// What each stored night shows; a night outside 1-4 shows the nearest one, with a warning.
TEST_F(Menu, StoredNightDecidesContinueAndTheLook) {
  const struct {
    int stored;
    bool continues;
    int shown;
    bool warned;
  } cases[] = {{1, false, 1, false}, {2, true, 2, false}, {4, true, 4, false},
               {0, false, 1, true},  {7, true, 4, true},  {-3, false, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    tw::log_clear();
    store->set_int("Level", c.stored);
    open_menu();
    EXPECT_EQ(find("Continue")->active_self(), c.continues);
    EXPECT_EQ(menu().currentLevel, c.shown);
    auto* look = find("menuSprite")->get_component<tw::Animator>();
    EXPECT_EQ(look->get_bool("continue"), c.continues);
    EXPECT_EQ(look->current_state(), c.continues ? "continue" : "title");
    EXPECT_EQ(logged("outside 1-4", tw::LogLevel::Warning), c.warned);
    EXPECT_FALSE(logged("There is no save data!", tw::LogLevel::Warning));
    EXPECT_EQ(store->get_int("Level"), c.stored);  // shown, not rewritten
    EXPECT_EQ(focused(), c.continues ? "Continue" : "NewGame");
  }
}

TEST_F(Menu, ResetStartsNightOneAndLeavesContinueShownUntilTheMenuIsLoadedAgain) {
  store->set_int("Level", 3);
  store->set_int("Souls", 20);
  store->set_int("Axe", 3);
  store->set_float("Eyebonus", 6);
  store->set_float("Sprintbonus", 2.5f);
  store->set_int("DogsKilled", 4);
  store->set_int("PFx", 1);
  open_menu();
  ASSERT_TRUE(find("Continue")->active_self());
  menu().ResetData();
  EXPECT_TRUE(logged("Data reset complete", tw::LogLevel::Plain));
  EXPECT_EQ(menu().currentLevel, 1);
  EXPECT_EQ(on_disk("Level"), 1);
  EXPECT_EQ(on_disk("Souls"), 0);
  EXPECT_EQ(on_disk("Started"), 1);
  EXPECT_EQ(store->get_int("Axe"), 1);
  EXPECT_FLOAT_EQ(store->get_float("Eyebonus"), 2.0f);
  EXPECT_FLOAT_EQ(store->get_float("Sprintbonus"), 2.5f);  // left as it was
  EXPECT_EQ(store->get_int("DogsKilled"), 4);
  EXPECT_EQ(store->get_int("PFx"), 1);
  frames(3);
  EXPECT_TRUE(find("Continue")->active_self());
  open_menu();
  EXPECT_FALSE(find("Continue")->active_self());
}

TEST_F(Menu, KeysMoveTheFocusOverTheShownButtonsAndWrapAround) {
  store->set_int("Level", 2);
  open_menu();
  EXPECT_EQ(focused(), "Continue");
  tap(tw::Key::Down);
  EXPECT_EQ(focused(), "NewGame");
  tap(tw::Key::S);
  EXPECT_EQ(focused(), "Options");
  tap(tw::Key::W);
  tap(tw::Key::Up);
  EXPECT_EQ(focused(), "Continue");
  tap(tw::Key::Up);  // wraps to the last one
  EXPECT_EQ(focused(), controls().buttons.back()->name);
  // The focus frame sits on the focused button.
  tw::Vec2 frame = centre_of("Focus"), target = centre_of(focused().c_str());
  EXPECT_NEAR(frame.x, target.x, 0.5f);
  EXPECT_NEAR(frame.y, target.y, 0.5f);

  // A mouse moving over a button takes the focus there.
  engine.input().push_mouse_move(centre_of("Options"));
  frames(1);
  EXPECT_EQ(focused(), "Options");

  store->delete_key("Level");
  open_menu();
  for (int i = 0; i < static_cast<int>(controls().buttons.size()) - 1; ++i) tap(tw::Key::Up);
  EXPECT_EQ(focused(), "NewGame");  // round once: the hidden Continue is skipped
}

// Each way of pressing New game resets the store and reaches the home scene through the fade.
TEST_F(Menu, NewGameByKeysMouseOrTouchReachesHome) {
  for (const char* how : {"keys", "mouse", "touch"}) {
    SCOPED_TRACE(how);
    store->set_int("Level", 3);
    store->set_int("Souls", 8);
    open_menu();
    tw::log_clear();
    const std::string way = how;
    // New game, then the content note's Begin, the same way.
    for (const char* target : {"NewGame", "ContentBegin"}) {
      if (way == "keys") {
        if (std::string(target) == "NewGame") {
          tap(tw::Key::Down);
          ASSERT_EQ(focused(), "NewGame");
        }
        tap(tw::Key::Enter);
      } else if (way == "mouse") {
        engine.input().push_mouse_move(centre_of(target));
        engine.input().push_mouse_button(true);
        frames(2);
        engine.input().push_mouse_button(false);
        frames(1);
      } else {
        engine.input().push_touch(0, centre_of(target), tw::TouchPhase::Began);
        frames(2);
        engine.input().push_touch(0, centre_of(target), tw::TouchPhase::Ended);
        frames(1);
      }
      if (std::string(target) == "NewGame") {
        ASSERT_TRUE(find("ContentNote")->active_self()) << "a new game passes the content note first";
        EXPECT_EQ(store->get_int("Level"), 3) << "nothing is reset before Begin";
      }
    }
    EXPECT_TRUE(logged("Data reset complete", tw::LogLevel::Plain));
    EXPECT_TRUE(tw::scene_fade().fading_out());
    EXPECT_EQ(store->get_int("Level"), 1);
    EXPECT_EQ(store->get_int("Souls"), 0);
    seconds(1.05);
    EXPECT_EQ(engine.scene_name(), "BedRoom");
    seconds(1.1);
    EXPECT_FALSE(tw::scene_fade().busy());
  }
}

// The content note: Back leaves everything as it was and gives the menu its keys back; "don't
// show this again" begins and is kept in the settings file, so the next new game goes at once.
TEST_F(Menu, TheContentNoteGoesBackOrIsSkippedForGood) {
  SettingsStore options;  // in memory
  set_settings(&options);
  store->set_int("Level", 3);
  open_menu();
  find("NewGame")->get_component<tw::Button>()->click();
  frames(1);
  ASSERT_TRUE(find("ContentNote")->active_self());
  EXPECT_FALSE(controls().enabled());
  tap(tw::Key::Escape);
  EXPECT_FALSE(find("ContentNote")->active_self());
  EXPECT_TRUE(controls().enabled());
  EXPECT_FALSE(controls().left);
  EXPECT_EQ(store->get_int("Level"), 3);

  find("NewGame")->get_component<tw::Button>()->click();
  frames(1);
  tap(tw::Key::Down);
  tap(tw::Key::Enter);  // "Begin, and don't show this again"
  EXPECT_TRUE(options.values().access.contentNoteOff);
  EXPECT_NE(options.ToJson().find("\"contentNoteOff\": true"), std::string::npos);
  EXPECT_EQ(store->get_int("Level"), 1);
  seconds(2.2);
  ASSERT_EQ(engine.scene_name(), "BedRoom");

  open_menu();
  find("NewGame")->get_component<tw::Button>()->click();
  frames(1);
  EXPECT_FALSE(find("ContentNote")->active_self());
  EXPECT_TRUE(controls().left) << "skipped for good: the new game goes at once";
  set_settings(nullptr);
}

// --- the brightness screen at the first start ----------------------------------------------------

struct MenuFirstStart : Menu {
  std::string settingsPath;
  void SetUp() override {
    Menu::SetUp();
    settingsPath = path + ".settings.json";
    std::remove(settingsPath.c_str());
  }
  void TearDown() override {
    std::remove(settingsPath.c_str());
    tw::set_light_exposure(1);
    Menu::TearDown();
  }
  void load() {
    ASSERT_TRUE(engine.load_now("Menu"));
    frames(2);
  }
  BrightnessScreen& screen() { return *find("BrightnessScreen")->get_component<BrightnessScreen>(); }
  bool options_open() { return find("OptionsManager")->get_component<Options>()->opened; }
};

// Until the settings record it, the menu opens on the brightness screen, whose keys are its own;
// Done records it and the menu is the player's. It holds for a store in memory, a settings file
// yet to be written and one written before the screen existed; the file keeps what was set.
TEST_F(MenuFirstStart, TheBrightnessScreenComesFirstUntilItIsDoneWhereverTheSettingsLive) {
  for (const char* where : {"memory", "no file yet", "an older file"}) {
    SCOPED_TRACE(where);
    const std::string w = where;
    std::remove(settingsPath.c_str());
    if (w == "an older file") std::ofstream(settingsPath) << R"({"version": 1, "access": {"exposure": 1.4}})";
    auto options = w == "memory" ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(settingsPath);
    set_settings(options.get());
    tw::log_clear();
    load();
    ASSERT_TRUE(brightness_shown());
    const int focus = controls().focused;
    tap(tw::Key::Down);
    tap(tw::Key::O);
    EXPECT_EQ(controls().focused, focus) << "the menu's keys wait";
    EXPECT_FALSE(options_open()) << "and so do the options keys";
    const float was = options->values().access.exposure;
    tap(tw::Key::Right);
    EXPECT_FLOAT_EQ(options->values().access.exposure, was + 0.1f);
    EXPECT_FLOAT_EQ(tw::light_exposure(), was + 0.1f) << "in effect at once";
    tap(tw::Key::Enter);
    EXPECT_FALSE(brightness_shown());
    EXPECT_TRUE(options->values().access.brightnessSet);
    EXPECT_FALSE(controls().left) << "the Enter that closed it pressed nothing under it";
    EXPECT_FALSE(find("ContentNote")->active_self());
    tap(tw::Key::Down);
    EXPECT_NE(controls().focused, focus) << "the menu has its keys back";
    load();
    EXPECT_FALSE(brightness_shown()) << "once";
    if (w != "memory") {
      SettingsStore again(settingsPath);  // the next start
      EXPECT_TRUE(again.values().access.brightnessSet);
      EXPECT_FLOAT_EQ(again.values().access.exposure, was + 0.1f);
      set_settings(&again);
      load();
      EXPECT_FALSE(brightness_shown());
    }
    set_settings(nullptr);
  }
}

// The slider by the mouse and a finger held on its track (saved when let go), and by the pad.
TEST_F(MenuFirstStart, TheSliderFollowsThePointerOnItsTrackAndThePad) {
  SettingsStore options(settingsPath);
  set_settings(&options);
  load();
  ASSERT_TRUE(brightness_shown());
  tw::Rect r;
  ASSERT_TRUE(tw::ui::screen_rect_of(*find("BrightnessTrack"), r));
  auto at = [&](float t) { return tw::Vec2{r.x + r.w * t, r.y + r.h / 2}; };
  const float range = AccessSettings::kMaxExposure - AccessSettings::kMinExposure;
  engine.input().push_mouse_move(at(0.005f));
  engine.input().push_mouse_button(true);
  frames(1);
  EXPECT_FLOAT_EQ(options.values().access.exposure, AccessSettings::kMinExposure);
  for (float t : {0.3f, 0.6f, 1.0f}) {
    engine.input().push_mouse_move(at(t));
    frames(1);
    EXPECT_NEAR(options.values().access.exposure, AccessSettings::kMinExposure + range * t, 0.026f) << t;
  }
  engine.input().push_mouse_move(at(1.4f));  // dragged past the end: the end
  frames(1);
  EXPECT_FLOAT_EQ(options.values().access.exposure, AccessSettings::kMaxExposure);
  EXPECT_FLOAT_EQ(tw::light_exposure(), AccessSettings::kMaxExposure);
  EXPECT_FLOAT_EQ(SettingsStore(settingsPath).values().access.exposure, 1) << "not saved while dragging";
  engine.input().push_mouse_button(false);
  frames(2);
  EXPECT_FLOAT_EQ(SettingsStore(settingsPath).values().access.exposure, AccessSettings::kMaxExposure)
      << "saved when let go";
  EXPECT_TRUE(brightness_shown()) << "the slider does not close the screen";

  engine.input().push_touch(1, at(0.25f), tw::TouchPhase::Began);
  frames(1);
  engine.input().push_touch(1, at(0.25f), tw::TouchPhase::Ended);
  frames(2);
  EXPECT_NEAR(options.values().access.exposure, 1.0f, 0.026f);
  EXPECT_NEAR(SettingsStore(settingsPath).values().access.exposure, 1.0f, 0.026f);

  auto pad = [&](tw::PadButton b) {
    engine.input().push_pad_button(b, true);
    frames(1);
    engine.input().push_pad_button(b, false);
    frames(1);
  };
  const float before = options.values().access.exposure;
  pad(tw::PadButton::DPadLeft);
  EXPECT_NEAR(options.values().access.exposure, before - 0.1f, 1e-4);
  pad(tw::PadButton::A);
  EXPECT_FALSE(brightness_shown());
  EXPECT_TRUE(SettingsStore(settingsPath).values().access.brightnessSet);
  set_settings(nullptr);
}

// The screen draws its ground as the night's ambient lights it under the exposure, the sign a
// little lighter: the difference on screen grows as the slider goes up, and at the authored
// exposure it is far below what the game asks of anything that must be seen.
TEST_F(MenuFirstStart, TheSignShowsMoreAsTheExposureRisesAndOnlyJustAtTheAuthoredOne) {
  tw::RendererDef d;
  d.window = false;
  std::unique_ptr<tw::Renderer> renderer = tw::Renderer::create(d);
  ASSERT_TRUE(renderer);
  engine.add_service(renderer.get());
  load();
  ASSERT_TRUE(brightness_shown());
  auto mean = [&](const char* name, tw::Rect inner) {
    tw::Rect r;
    EXPECT_TRUE(tw::ui::screen_rect_of(*find(name), r));
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->read_frame(px, w, h));
    auto lin = [](std::uint8_t v) {
      const double c = v / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    double sum = 0;
    int n = 0;
    for (int y = int(r.y + inner.y * r.h); y < int(r.y + (inner.y + inner.h) * r.h); ++y)
      for (int x = int(r.x + inner.x * r.w); x < int(r.x + (inner.x + inner.w) * r.w); ++x, ++n) {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        sum += 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
      }
    return n ? sum / n : 0.0;
  };
  double lastStep = 0;
  for (float e : {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}) {
    SCOPED_TRACE(e);
    screen().SetExposure(e, false);
    frames(2);
    // The post's middle, and the ground beside the sign's arms (left and right of the post).
    const double sign = mean("SymbolPost", {0.2f, 0.2f, 0.6f, 0.6f});
    const double ground =
        (mean("BrightnessGround", {0.03f, 0.1f, 0.15f, 0.3f}) + mean("BrightnessGround", {0.82f, 0.1f, 0.15f, 0.3f})) /
        2;
    std::printf("exposure %.1f: ground %.5f, sign %.5f\n", e, ground, sign);
    EXPECT_GT(sign, ground);
    const double step = sign - ground;
    EXPECT_GT(step, lastStep) << "a brighter setting shows the sign better";
    lastStep = step;
    if (e == 1.0f) {
      EXPECT_LT((sign + 0.05) / (ground + 0.05), 1.1) << "only just visible";
    }
  }
  engine.remove_service(renderer.get());
}

// The menu leaves once: a second press during the fade cannot wipe the night it continues.
TEST_F(Menu, ContinueKeepsTheNightAndLaterPressesAreRefused) {
  store->set_int("Level", 3);
  open_menu();
  tap(tw::Key::Enter);  // Continue has the focus
  EXPECT_TRUE(controls().left);
  EXPECT_EQ(on_disk("Started"), 1);
  find("NewGame")->get_component<tw::Button>()->click();
  tap(tw::Key::Down);
  tap(tw::Key::Enter);
  EXPECT_FALSE(logged("Data reset complete", tw::LogLevel::Plain));
  seconds(1.05);
  EXPECT_EQ(engine.scene_name(), "BedRoom");
  EXPECT_EQ(store->get_int("Level"), 3);
}

// A stored game that could not be read is told of once, on the menu; the next visit is quiet.
TEST_F(Menu, StoreNoticeIsShownOnceAndHiddenWithoutOne) {
  open_menu();
  EXPECT_FALSE(find("StoreNotice")->active_self());
  tw::set_prefs(nullptr);
  store.reset();
  std::ofstream(path) << "{ not the store";
  store = std::make_unique<tw::Prefs>(path);
  tw::set_prefs(store.get());
  open_menu();
  ASSERT_TRUE(find("StoreNotice")->active_self());
  const std::string shown = engine.scene()->find_path("StoreNotice/Label", true)->get_component<tw::Text>()->text;
  EXPECT_NE(shown.find("could not be read"), std::string::npos) << shown;
  open_menu();
  EXPECT_FALSE(find("StoreNotice")->active_self());
}

TEST_F(Menu, OptionsOpenInPlaceAndQuitAsksTheProgramToClose) {
  open_menu();
  find("Options")->get_component<tw::Button>()->click();
  EXPECT_TRUE(find("OptionsManager")->get_component<Options>()->opened);
  EXPECT_FALSE(controls().left);
  EXPECT_FALSE(tw::scene_fade().busy());
  tw::GameObject* quit = find("Quit");
  ASSERT_NE(quit, nullptr);  // a desktop build
  EXPECT_FALSE(quit->active_self()) << "taken away while the panel is open";
  seconds(0.7);
  find("Options")->get_component<tw::Button>()->click();
  EXPECT_TRUE(quit->active_self());
  EXPECT_FALSE(engine.quit_requested());
  quit->get_component<tw::Button>()->click();
  EXPECT_TRUE(engine.quit_requested());
  EXPECT_FALSE(tw::scene_fade().busy());
}

// The panel by the menu's own keys and by touch: the options button climbs to the top of the
// column and keeps the focus; the toggles flip the stored flags and show them; Continue, hidden
// with nothing stored, stays hidden after the panel closes.
TEST_F(Menu, OptionsPanelByKeysAndTouch) {
  open_menu();
  ASSERT_FALSE(find("Continue")->active_self());
  EXPECT_EQ(store->get_int("fps", -1), 1) << "every visit hides the counter";
  tap(tw::Key::Down);
  ASSERT_EQ(focused(), "Options");
  tap(tw::Key::Enter);
  auto& options = *find("OptionsManager")->get_component<Options>();
  EXPECT_TRUE(options.opened);
  EXPECT_EQ(focused(), "Options");
  EXPECT_EQ(find("Options")->get_component<tw::RectTransform>()->anchored_position.y, controls().firstY);
  seconds(0.7);
  auto* fps = find("FpsToggle")->get_component<tw::Toggle>();
  ASSERT_TRUE(fps->game_object().active_self());
  EXPECT_FALSE(fps->is_on()) << "shows the stored 1: no counter";
  const tw::Vec2 at = centre_of("FpsToggle");
  engine.input().push_touch(3, at, tw::TouchPhase::Began);
  frames(1);
  engine.input().push_touch(3, at, tw::TouchPhase::Ended);
  frames(2);
  EXPECT_EQ(store->get_int("fps", -1), 0);
  EXPECT_EQ(on_disk("fps"), 0) << "saved";
  EXPECT_TRUE(fps->is_on());
  tap(tw::Key::G);
  EXPECT_EQ(on_disk("PFx"), 1);
  EXPECT_FALSE(find("GraphicsToggle")->get_component<tw::Toggle>()->is_on());
  EXPECT_FALSE(find("Backdrop")->get_component<tw::SpriteRenderer>()->material) << "the blur is off with the effects";
  tap(tw::Key::Escape);
  EXPECT_FALSE(options.opened);
  EXPECT_FALSE(find("Continue")->active_self());
  EXPECT_TRUE(find("NewGame")->active_self());
  EXPECT_TRUE(find("NewGame")->get_component<tw::Button>()->interactable);
}

}  // namespace

namespace {

// The settings screen from the menu with the pad alone: the d-pad down to Settings, A opens it,
// Right turns the music down and back up at once, B leaves and the menu's focus works again.
TEST_F(Menu, SettingsOpenAndCloseWithThePadAloneAndChangesTakeEffectAtOnce) {
  SettingsStore options;
  set_settings(&options);
  open_menu();
  auto pad = [&](tw::PadButton b) {
    engine.input().push_pad_button(b, true);
    frames(1);
    engine.input().push_pad_button(b, false);
    frames(1);
  };
  while (focused() != "Settings") pad(tw::PadButton::DPadDown);
  pad(tw::PadButton::A);
  ASSERT_TRUE(find("SettingsPanel")->active_self());
  EXPECT_FALSE(controls().enabled());
  // The first row is the music: Left steps it down a tenth, the sound group follows at once.
  pad(tw::PadButton::DPadLeft);
  EXPECT_FLOAT_EQ(options.values().musicVolume, 0.9f);
  EXPECT_FLOAT_EQ(tw::audio().bus_volume(tw::AudioBus::Music), 0.9f);
  pad(tw::PadButton::DPadRight);
  EXPECT_FLOAT_EQ(options.values().musicVolume, 1.0f);
  pad(tw::PadButton::B);
  EXPECT_FALSE(find("SettingsPanel")->active_self());
  EXPECT_TRUE(controls().enabled());
  EXPECT_EQ(focused(), "Settings");
  pad(tw::PadButton::DPadDown);
  EXPECT_NE(focused(), "Settings");
  set_settings(nullptr);
}

}  // namespace
