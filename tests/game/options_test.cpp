// The options panel, the frame-rate counter and the loading image on the real runtime headless:
// presses by click, mouse and key, the real-time cooldown, the store's two flags.
#include "home/options.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

namespace {

// Builds a small menu, or a bare scene with one counter or image, by hand and steps it in fixed
// frames of a sixtieth of a second. A press reaches Options::OptionsReact, which switches the two
// animators, takes the menu buttons away and starts a real-time cooldown; the toggles come up when
// it ends. The toggles flip the stored ints "fps" and "PFx", and the counter and the toggle's look
// follow the store. Each fixture installs its own in-memory store, so no test sees another's
// settings.
constexpr double kDt = 1.0 / 60.0;

// Two states, "Shown" and "Hidden", switched by the triggers "Show" and "Hide".
tw::AnimatorControllerRef show_hide(const char* first) {
  auto c = std::make_shared<tw::AnimatorController>();
  c->params = {{"Show", tw::AnimParamType::Trigger}, {"Hide", tw::AnimParamType::Trigger}};
  tw::AnimState shown, hidden;
  shown.name = "Shown";
  hidden.name = "Hidden";
  // The state listed first is the one the animator starts in, so the order picks the start. The
  // std::string makes this a comparison of text; two plain char pointers would compare addresses.
  c->states = first == std::string("Shown") ? std::vector<tw::AnimState>{shown, hidden}
                                            : std::vector<tw::AnimState>{hidden, shown};
  c->transitions = {{"Hidden", "Shown", {{"Show", tw::AnimConditionMode::If}}},
                    {"Shown", "Hidden", {{"Hide", tw::AnimConditionMode::If}}}};
  return c;
}

// Level and text must both match exactly; each match adds 1. SetUp clears the log, so the count
// belongs to the current test.
int warnings(const std::string& text) {
  int n = 0;
  for (const auto& l : tw::log_lines()) n += l.level == tw::LogLevel::Warning && l.text == text;
  return n;
}

struct OptionsPanel : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* scene = nullptr;
  Options* options = nullptr;
  tw::Button* optionsButton = nullptr;
  tw::Button *play = nullptr, *quit = nullptr, *hiddenContinue = nullptr;
  tw::Toggle *fps = nullptr, *graphics = nullptr;
  tw::Animator *btnAnim = nullptr, *panelAnim = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    scene = &engine.load_empty("Menu");
    tw::GameObject& canvas = scene->create_object("Canvas");
    canvas.add_component<tw::Canvas>();
    auto button = [&](const char* name, tw::Vec2 at) -> tw::Button& {
      tw::GameObject& g = scene->create_object(name, &canvas);
      auto& r = g.add_component<tw::RectTransform>();
      r.anchored_position = at;
      r.size_delta = {160, 48};
      // The transform gets a place of its own besides the rectangle's, so the tests can tell the
      // buttons apart when positions are saved and restored: Quit at {0, -60} stands at {0, -0.6,
      // 0}.
      g.transform().set_position({at.x / 100, at.y / 100, 0});
      g.add_component<tw::Image>();
      return g.add_component<tw::Button>();
    };
    optionsButton = &button("Options", {500, 300});
    play = &button("Play", {0, 0});
    quit = &button("Quit", {0, -60});
    hiddenContinue = &button("Continue", {0, 60});
    // One button is off before the panel ever opens, to check that closing does not switch it on.
    hiddenContinue->game_object().set_active(false);
    btnAnim = &optionsButton->game_object().add_component<tw::Animator>();
    btnAnim->controller = show_hide("Shown");
    // The animators run on real time like the cooldown, so the panel still works at time scale 0.
    btnAnim->unscaled_time = true;
    tw::GameObject& panel = scene->create_object("Panel", &canvas);
    panel.add_component<tw::RectTransform>().size_delta = {400, 300};
    panelAnim = &panel.add_component<tw::Animator>();
    panelAnim->controller = show_hide("Hidden");
    panelAnim->unscaled_time = true;
    auto toggle = [&](const char* name, tw::Vec2 at) -> tw::Toggle& {
      tw::GameObject& g = scene->create_object(name, &panel);
      auto& r = g.add_component<tw::RectTransform>();
      r.anchored_position = at;
      r.size_delta = {200, 50};
      g.add_component<tw::Image>();
      return g.add_component<tw::Toggle>();
    };
    fps = &toggle("FpsToggle", {0, 50});
    graphics = &toggle("GraphicsToggle", {0, -50});

    tw::GameObject& og = scene->create_object("OptionsManager");
    options = &og.add_component<Options>();
    options->btnAnim = btnAnim;
    options->panelAnim = panelAnim;
    // The order matters: lastPos follows it, so index 0 is Play and index 2 is Quit.
    options->btnToDisable = {play, hiddenContinue, quit};
    options->btnToShow = {fps, graphics};
    og.add_component<OptionsKeys>().options = options;
    // The listeners hold a Ref and test it, so a press after Options is gone does nothing.
    tw::Ref<Options> o = options;
    optionsButton->add_listener([o] {
      if (o) o->OptionsReact();
    });
    fps->add_listener([o](bool v) {
      if (o) o->ToggleFps(v);
    });
    graphics->add_listener([o](bool v) {
      if (o) o->ToggleGraphics(v);
    });
    // Loaded only after everything is wired, then given one frame, so each test begins with a
    // scene that has already started.
    scene->load();
    engine.frame(kDt);
  }
  // The store is a member of the fixture and dies with it, so the global pointer must be cleared
  // first.
  void TearDown() override { tw::set_prefs(nullptr); }
  // Adding a half rounds to the nearest frame: 0.35 s is 21 frames even if the division comes out
  // a hair below 21.
  void seconds(double t) { engine.run_frames(static_cast<int>(t / kDt + 0.5), kDt); }
  void tap(tw::Key k) {
    engine.input().push_key(k, true);
    engine.frame(kDt);
    engine.input().push_key(k, false);
    engine.frame(kDt);
  }
  void click_at(const tw::Component& c) {
    tw::Rect r;
    ASSERT_TRUE(tw::ui::screen_rect_of(c.game_object(), r));
    engine.input().push_mouse_move({r.x + r.w / 2, r.y + r.h / 2});
    engine.input().push_mouse_button(true);
    engine.frame(kDt);
    engine.input().push_mouse_button(false);
    engine.frame(kDt);
  }
  // A toggle counts as shown only if it is both switched on and pressable.
  static bool shown(const tw::Toggle& t) { return t.game_object().active_self() && t.interactable; }
};

TEST_F(OptionsPanel, TogglesStartHiddenAndComeUpOneCooldownAfterOpening) {
  EXPECT_FALSE(shown(*fps));
  EXPECT_FALSE(shown(*graphics));
  optionsButton->click();
  EXPECT_TRUE(options->opened);
  EXPECT_TRUE(options->isCooldown);
  // The press only sets the triggers; the animators change state in the next frame.
  engine.frame(kDt);
  EXPECT_EQ(panelAnim->current_state(), "Shown");
  EXPECT_EQ(btnAnim->current_state(), "Hidden");
  // With the frame above this makes 31 frames, about 0.52 s, and the toggles are still down. The
  // nine frames after it bring the total to 40, about 0.67 s, so the cooldown must end between the
  // two.
  seconds(0.5);
  EXPECT_FALSE(shown(*fps)) << "still animating";
  seconds(0.15);
  EXPECT_FALSE(options->isCooldown);
  EXPECT_TRUE(shown(*fps));
  EXPECT_TRUE(shown(*graphics));
}

TEST_F(OptionsPanel, SecondPressWithinTheCooldownOnlyWarns) {
  optionsButton->click();
  seconds(0.3);
  optionsButton->click();
  EXPECT_TRUE(options->opened) << "the second press did not close it";
  EXPECT_EQ(warnings(Options::kCooldownWarning), 1);
  EXPECT_EQ(std::string(Options::kCooldownWarning), "Cant open options (cooldown left) ");
  // The cooldown is real time: it ends at time scale 0 as well.
  engine.time().set_time_scale(0);
  // Now 39 frames, 0.65 s, have passed since the first press but only 0.35 s since the refused
  // one. The cooldown being over shows that a refused press does not start it again.
  seconds(0.35);
  EXPECT_FALSE(options->isCooldown);
  optionsButton->click();
  EXPECT_FALSE(options->opened);
  EXPECT_EQ(warnings(Options::kCooldownWarning), 1);
}

TEST_F(OptionsPanel, ButtonsComeBackAsTheyWereAndTogglesVanishAtOnce) {
  // Read before the press, because opening moves the buttons far away.
  const tw::Vec3 playAt = play->transform().position(), quitAt = quit->transform().position();
  optionsButton->click();
  for (tw::Button* b : {play, quit}) {
    EXPECT_FALSE(b->game_object().active_self());
    EXPECT_FALSE(b->interactable);
    EXPECT_EQ(b->transform().position(), (tw::Vec3{10000, 10000, 0}));
  }
  // The hidden button gets a slot too, which keeps the saved places in line with btnToDisable.
  ASSERT_EQ(options->lastPos.size(), 3u);
  EXPECT_EQ(options->lastPos[0], playAt);
  EXPECT_EQ(options->lastPos[2], quitAt);
  seconds(0.7);
  ASSERT_TRUE(shown(*fps));
  optionsButton->click();
  EXPECT_FALSE(shown(*fps)) << "vanish with the press, not after the cooldown";
  EXPECT_FALSE(shown(*graphics));
  EXPECT_TRUE(options->lastPos.empty());
  EXPECT_EQ(play->transform().position(), playAt);
  EXPECT_EQ(quit->transform().position(), quitAt);
  for (tw::Button* b : {play, quit}) {
    EXPECT_TRUE(b->game_object().active_self());
    EXPECT_TRUE(b->interactable);
  }
  EXPECT_FALSE(hiddenContinue->game_object().active_self()) << "a button hidden before stays hidden";
  // Outlasts the closing cooldown: its end may bring the toggles up only while the panel is open.
  seconds(0.7);
  EXPECT_FALSE(shown(*fps)) << "the closing cooldown does not bring them back";
  engine.frame(kDt);
  EXPECT_EQ(panelAnim->current_state(), "Hidden");
  EXPECT_EQ(btnAnim->current_state(), "Shown");
}

TEST_F(OptionsPanel, ToggleFlipsTheStoredValueWhateverTheToggleSays) {
  struct Case {
    int stored;  // -1: missing
    int expect;
  };
  // Only a stored 1 turns into 0; a missing key, 0 and an odd value such as 5 all become 1.
  for (Case c : {Case{-1, 1}, Case{0, 1}, Case{1, 0}, Case{5, 1}}) {
    SCOPED_TRACE(c.stored);
    for (const char* key : {"fps", "PFx"}) {
      if (c.stored < 0) mem.delete_key(key);
      else mem.set_int(key, c.stored);
    }
    // The two calls pass opposite values and expect the same result, so the argument plays no
    // part.
    options->ToggleFps(true);
    options->ToggleGraphics(false);
    // The default of -7 is no possible outcome, so a key that was never written fails the check.
    EXPECT_EQ(mem.get_int("fps", -7), c.expect);
    EXPECT_EQ(mem.get_int("PFx", -7), c.expect);
  }
}

TEST_F(OptionsPanel, ToggleSavesTheStore) {
  const std::string path = ::testing::TempDir() + "options_toggle_prefs.json";
  // A file left by an earlier run would change the starting value and so the flip.
  std::remove(path.c_str());
  {
    tw::Prefs file(path);
    tw::set_prefs(&file);
    options->ToggleGraphics(true);
    // The in-memory store goes back in before the file's store leaves scope, so the global pointer
    // never outlives what it points to.
    tw::set_prefs(&mem);
  }
  // A second store on the same path reads what reached the disk, not what the first held in
  // memory.
  tw::Prefs again(path);
  EXPECT_EQ(again.get_int("PFx", 0), 1);
  std::remove(path.c_str());
}

TEST_F(OptionsPanel, MouseOpensThePanelAndPressesAToggle) {
  click_at(*optionsButton);
  EXPECT_TRUE(options->opened);
  click_at(*fps);
  EXPECT_FALSE(mem.has_key("fps")) << "a hidden toggle cannot be pressed";
  seconds(0.7);
  click_at(*fps);
  EXPECT_EQ(mem.get_int("fps", 0), 1);
  // Play is switched off while the panel is open, so this click must not disturb the close that
  // follows.
  click_at(*play);
  click_at(*optionsButton);
  EXPECT_FALSE(options->opened);
}

TEST_F(OptionsPanel, KeysOpenTogglePressAndEscapeCloses) {
  tap(tw::Key::O);
  EXPECT_TRUE(options->opened);
  tap(tw::Key::F);
  EXPECT_FALSE(mem.has_key("fps")) << "toggles are not up yet";
  seconds(0.7);
  tap(tw::Key::F);
  tap(tw::Key::G);
  EXPECT_EQ(mem.get_int("fps", 0), 1);
  EXPECT_EQ(mem.get_int("PFx", 0), 1);
  tap(tw::Key::Escape);
  EXPECT_FALSE(options->opened);
  // Waits out the closing cooldown; otherwise the next Escape could fail to open the panel merely
  // because the cooldown refused it.
  seconds(0.7);
  tap(tw::Key::Escape);
  EXPECT_FALSE(options->opened) << "Escape only closes";
  // Were the key still live, the stored 1 would flip to 0.
  tap(tw::Key::G);
  EXPECT_EQ(mem.get_int("PFx", 0), 1) << "closed: G does nothing";
}

TEST_F(OptionsPanel, ToggleLookFollowsTheStore) {
  tw::GameObject& mark = scene->create_object("Check", &fps->game_object());
  fps->checkmark = &mark;
  auto& look = options->game_object().add_component<PrefToggleLook>();
  look.toggle = fps;
  look.key = "fps";
  // The sense is inverted: a stored 1 hides the frame rate, so the toggle shows off, and 0 shows
  // it on.
  mem.set_int("fps", 1);
  engine.frame(kDt);
  EXPECT_FALSE(fps->is_on()) << "frame rate hidden";
  EXPECT_FALSE(mark.active_self());
  mem.set_int("fps", 0);
  engine.frame(kDt);
  EXPECT_TRUE(fps->is_on());
  EXPECT_TRUE(mark.active_self());
  // Setting the toggle's look must not run its listener, since ToggleFps would flip this 0 to 1.
  EXPECT_EQ(mem.get_int("fps", 0), 0) << "the look never writes the store";
}

TEST_F(OptionsPanel, SlideEasesThePanelInOverItsDurationAndBack) {
  tw::GameObject& panel = panelAnim->game_object();
  auto& slide = panel.add_component<PanelSlide>();
  slide.anim = panelAnim;
  slide.rect = panel.get_component<tw::RectTransform>();
  slide.hiddenPos = {0, -600};
  slide.shownPos = {0, 0};
  slide.duration = 0.5f;
  engine.frame(kDt);
  EXPECT_EQ(slide.rect->anchored_position.y, -600) << "placed hidden at once";
  optionsButton->click();
  engine.time().set_time_scale(0);  // the panel moves on real time
  // Half of the 0.5 s slide. The bounds are the middle half of the 600 units, which leaves room
  // for the easing curve.
  seconds(0.25);
  EXPECT_GT(slide.rect->anchored_position.y, -450);
  EXPECT_LT(slide.rect->anchored_position.y, -150);
  seconds(0.35);
  // Exact, not near: once its duration is over the slide must sit on its target.
  EXPECT_EQ(slide.rect->anchored_position.y, 0);
  // This comes 36 frames, 0.6 s, after the opening press, and the cooldown must be over for it to
  // count.
  optionsButton->click();
  seconds(0.6);
  EXPECT_EQ(slide.rect->anchored_position.y, -600);
}

// ---- the counter and the loading image ----

struct Counters : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* scene = nullptr;
  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    // Left empty and not yet loaded: each test adds its objects first and then calls load().
    scene = &engine.load_empty("Gameplay");
  }
  void TearDown() override { tw::set_prefs(nullptr); }
};

TEST_F(Counters, FpsTextIsEmptyWithFpsOneAndShowsAfterOneToggle) {
  tw::GameObject& g = scene->create_object("Fps");
  auto& text = g.add_component<tw::Text>();
  auto& counter = g.add_component<show_fps>();
  counter.fpsText = &text;
  auto& opts = scene->create_object("Options").add_component<Options>();
  mem.set_int("fps", 1);
  scene->load();
  engine.run_frames(30, kDt);
  EXPECT_EQ(text.text, "");
  // Called directly, without a panel: the stored 1 flips to 0 and the counter shows from the next
  // frame.
  opts.ToggleFps(false);
  EXPECT_EQ(mem.get_int("fps", -1), 0);
  engine.frame(kDt);
  EXPECT_EQ(text.text.rfind("Fps :", 0), 0u) << text.text;
  // From about ten times the rate at the start, settling on it: the smoothed time creeps up to
  // the frame's from below, so the rounded-up rate may stay one above.
  auto shown = [&] { return std::stoi(text.text.substr(5)); };
  // Each frame closes about a tenth of the gap to the real frame time, so after 200 frames next to
  // nothing of the old value is left.
  engine.run_frames(200, kDt);
  EXPECT_GE(shown(), 60);
  EXPECT_LE(shown(), 61);
  engine.run_frames(200, 1.0 / 30);
  EXPECT_GE(shown(), 30);
  EXPECT_LE(shown(), 31);
}

TEST_F(Counters, FpsFirstFramesShowAboutTenTimesTheRate) {
  auto& text = scene->create_object("Fps").add_component<tw::Text>();
  auto& counter = text.game_object().add_component<show_fps>();
  counter.fpsText = &text;
  scene->load();
  engine.frame(0.02);
  // The smoothed time starts at 0 and takes a tenth of the 0.02 s frame, 0.002 s; one divided by
  // that gives the 500 shown below.
  EXPECT_NEAR(counter.deltaTime, 0.002f, 1e-6);
  EXPECT_EQ(text.text, "Fps :500");
  engine.frame(0.0);  // a frame of no time: nothing to divide by yet is not "inf"
  EXPECT_EQ(text.text.find("inf"), std::string::npos);
}

TEST_F(Counters, LoadingImageSwingsEndlesslyAndStandsStillAtTimeScaleZero) {
  auto& img = scene->create_object("Loading").add_component<tw::Image>();
  img.fill_method = tw::FillMethod::Radial360;
  auto& loading = img.game_object().add_component<LoadingImg>();
  loading.img = &img;
  scene->load();
  engine.frame(kDt);
  EXPECT_FALSE(loading.rev);
  EXPECT_FALSE(img.fill_clockwise);
  int turns = 0;
  bool rev = loading.rev;
  // Each bound starts at the opposite end, so the first frame replaces both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 60 * 5; ++i) {
    engine.frame(kDt);
    if (loading.rev != rev) {
      ++turns;
      rev = loading.rev;
      // The fill direction must turn in the same frame as the flag.
      EXPECT_EQ(img.fill_clockwise, rev);
    }
    lo = std::min(lo, img.fill_amount);
    hi = std::max(hi, img.fill_amount);
  }
  // Four or five turns in 300 frames, 5 s, means about a second for each sweep.
  EXPECT_GE(turns, 4);
  EXPECT_LE(turns, 5);
  // A frame may step over the very end of a sweep, so the fill need only come close to 0 and 1.
  EXPECT_LT(lo, 0.03f);
  EXPECT_GT(hi, 0.97f);

  engine.time().set_time_scale(0);
  const float prog = loading.prog, fill = img.fill_amount;
  engine.run_frames(120, kDt);
  // Compared exactly: at time scale 0 even the smallest step would be a fault.
  EXPECT_EQ(loading.prog, prog);
  EXPECT_EQ(img.fill_amount, fill);
}

}  // namespace
