// The night's shadows, puddles, options panel and counter, in the real "Gameplay" scene.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.hpp"
#include "home/options.hpp"
#include "home/sprite_effects.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/pause_menu.hpp"
#include "scenes/gameplay_scene.hpp"
#include "world/crows.hpp"
#include "world/dog_spawner.hpp"

namespace {

// Drives the registered "Gameplay" scene frame by frame with injected keys and touches, then reads
// components and the store to see what the night's effects and the options panel did. SetUp only
// registers the scene; each test calls load() itself, so that store values such as "PFx" or "fps"
// can be written first and are in place when the scene starts. From then on the scene pointer
// serves find() and puddles(), while tap() and touch() push a press, run a frame, release and run
// another.
struct NightEffects : game_test::GameTest {
  void SetUp() override {
    GameTest::SetUp();
    register_gameplay_scene(engine);
  }
  void load() {
    store.set_int("Level", 1);
    ASSERT_TRUE(engine.load_now("Gameplay"));
    scene = engine.scene();
    engine.run_frames(2, game_test::kFrame);
  }
  tw::GameObject* find(const char* path) { return scene->find_path(path, true); }
  // Press and release get a frame each, so neither is lost in the other and the key is up again
  // for the next tap.
  void tap(tw::Key k) {
    engine.input().push_key(k, true);
    engine.frame(game_test::kFrame);
    engine.input().push_key(k, false);
    engine.frame(game_test::kFrame);
  }
  // Presses the middle of the object's screen rectangle. The point is worked out once, before the
  // first frame, so the release lands where the press did even if the object moves or hides in
  // between; finger id 5 ties the two phases together.
  void touch(const char* path) {
    tw::Rect r;
    ASSERT_TRUE(tw::ui::screen_rect_of(*find(path), r)) << path;
    const tw::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    engine.input().push_touch(5, at, tw::TouchPhase::Began);
    engine.frame(game_test::kFrame);
    engine.input().push_touch(5, at, tw::TouchPhase::Ended);
    engine.frame(game_test::kFrame);
  }
  // Both the name and the component must match, so an object merely called "Puddle" does not
  // count.
  std::vector<tw::GameObject*> puddles() {
    std::vector<tw::GameObject*> out;
    scene->visit_objects([&](tw::GameObject& g) {
      if (g.name == "Puddle" && g.get_component<WaterReflection>()) out.push_back(&g);
    });
    return out;
  }
};

TEST_F(NightEffects, CharactersCastShadowsOnTheGroundLayer) {
  load();
  for (const char* who : {"Player", "Giant1", "Giant2"}) {
    SCOPED_TRACE(who);
    tw::GameObject* sh = find((std::string(who) + "/shadow").c_str());
    ASSERT_NE(sh, nullptr);
    auto* r = sh->get_component<tw::SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sorting_layer, "ground");
    // This line and the next pin the order background, ground, Characters: a shadow lies over the
    // terrain and under whoever casts it.
    EXPECT_LT(tw::sorting_layer_index("ground"), tw::sorting_layer_index("Characters"));
    EXPECT_GT(tw::sorting_layer_index("ground"), tw::sorting_layer_index("background"));
    EXPECT_LT(r->color.a, 1);
    EXPECT_LE(r->color.b, 1) << "the scene's tint is on the 0-1 scale";
    EXPECT_TRUE(r->sprite);
  }
  // Dogs and crows come from templates: each copy brings its own shadow.
  auto* ds = find("DogSpawner")->get_component<DogSpawner>();
  tw::GameObject& dog = scene->instantiate(*ds->doggy, {3, 3, 0}, {0, 0, 0}, &ds->game_object());
  auto* crows = find("Crows")->get_component<CrowGen>();
  tw::GameObject& crow = scene->instantiate(*crows->crow, {-2, 5, 0}, {0, 0, 0}, &crows->game_object());
  // The copies need a few frames of their own before their shadows can be checked.
  engine.run_frames(3, game_test::kFrame);
  tw::GameObject* dogShadow = dog.find_child("shadow");
  ASSERT_NE(dogShadow, nullptr);
  EXPECT_EQ(dog.get_component<shadow_generator>()->shadow.get(), dogShadow);
  tw::GameObject* crowShadow = crow.find_child("shadow");
  ASSERT_NE(crowShadow, nullptr);
  // A copy's shadow must point at that copy, not at the template it was made from.
  EXPECT_EQ(crowShadow->get_component<shadow>()->ParentT.get(), &crow);
  const tw::Vec3 c = crow.transform().position(), s = crowShadow->transform().position();
  // Compared as a difference, so the check holds wherever the crow has got to after three frames.
  EXPECT_NEAR(s.y - c.y, crowShadow->get_component<shadow>()->offset.y, 1e-4) << "follows its own crow";
  EXPECT_EQ(crowShadow->get_component<tw::SpriteRenderer>()->sprite, crow.get_component<tw::SpriteRenderer>()->sprite);
}

TEST_F(NightEffects, PuddlesFilmTheBandAboveAndPFxSwitchesThemOff) {
  load();
  const std::vector<tw::GameObject*> list = puddles();
  // Without this floor the loops below would pass on an empty list.
  ASSERT_GE(list.size(), 3u);
  for (tw::GameObject* p : list) {
    auto* w = p->get_component<WaterReflection>();
    ASSERT_TRUE(w->renderTexture);
    ASSERT_TRUE(w->camera);
    EXPECT_EQ(w->camera->target_texture, w->renderTexture);
    EXPECT_GT(w->camera->transform().position().y, p->transform().position().y) << "films above the water";
    EXPECT_EQ(p->get_component<tw::SpriteRenderer>()->material, w->waterMaterial);
    EXPECT_GT(w->waterMaterial->get_float("_OvalEdge"), 0);
  }
  EXPECT_EQ(tw::Camera::main()->game_object().name, "Camera2D") << "a reflection camera is never the main one";

  // The graphics toggle, by key once the panel is open: the reflections go and come back.
  tap(tw::Key::O);
  // The toggles answer only once the opening cooldown has run out.
  run_seconds(0.7);
  tap(tw::Key::G);
  // The store had no "PFx", which reads as 0, so one press makes it 1, and 1 means effects off.
  EXPECT_EQ(store.get_int("PFx", 0), 1);
  engine.frame(game_test::kFrame);
  for (tw::GameObject* p : list) {
    EXPECT_FALSE(p->get_component<WaterReflection>()->camera->game_object().active_self());
    EXPECT_FALSE(p->get_component<tw::SpriteRenderer>()->material);
  }
  EXPECT_FALSE(find("Camera2D")->get_component<tw::PostProcessVolume>()->enabled());
  tap(tw::Key::G);
  engine.frame(game_test::kFrame);
  for (tw::GameObject* p : list) {
    EXPECT_TRUE(p->get_component<WaterReflection>()->camera->game_object().active_self());
    EXPECT_TRUE(p->get_component<tw::SpriteRenderer>()->material);
  }
}

TEST_F(NightEffects, PuddlesStartPlainWithPFxOne) {
  // Written before load(), so the puddles meet the setting at their start rather than through a
  // toggle.
  store.set_int("PFx", 1);
  load();
  for (tw::GameObject* p : puddles()) {
    EXPECT_FALSE(p->get_component<WaterReflection>()->camera->game_object().active_in_hierarchy());
    EXPECT_FALSE(p->get_component<tw::SpriteRenderer>()->material);
  }
}

TEST_F(NightEffects, OptionsByTouchPauseNothingAndTakeTheHudButtonsAway) {
  // With 1 stored the counter is hidden, so its text starts empty and one press of the toggle must
  // bring it up.
  store.set_int("fps", 1);
  load();
  auto* text = find("HUD/FpsCounter/Text")->get_component<tw::Text>();
  EXPECT_EQ(text->text, "");
  touch("HUD/OptionsButton");
  auto* options = find("OptionsManager")->get_component<Options>();
  EXPECT_TRUE(options->opened);
  EXPECT_FALSE(find("HUD/AttackButton")->active_self());
  EXPECT_FALSE(find("HUD/EyeButton")->active_self());
  EXPECT_FALSE(find("HUD/ReviveButton")->active_self()) << "not the panel's to show";
  EXPECT_EQ(engine.time().time_scale(), 1);
  // The night goes on: the player walks while the panel is open.
  const tw::Vec3 before = find("Player")->transform().position();
  engine.input().push_key(tw::Key::D, true);
  // This stretch does two jobs: it gives the player time to walk and it outlasts the panel's
  // cooldown, so the toggle touched next is up.
  run_seconds(0.7);
  engine.input().push_key(tw::Key::D, false);
  EXPECT_GT(find("Player")->transform().position().x, before.x + 0.5f);
  touch("HUD/OptionsPanel/FpsToggle");
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(store.get_int("fps", -1), 0);
  // rfind from position 0 can match only at the start, so this asks whether the text begins with
  // "Fps :".
  EXPECT_EQ(text->text.rfind("Fps :", 0), 0u) << text->text;
  touch("HUD/OptionsButton");
  EXPECT_FALSE(options->opened);
  EXPECT_TRUE(find("HUD/AttackButton")->active_self());
  EXPECT_TRUE(find("HUD/AttackButton")->get_component<tw::Button>()->interactable);
  EXPECT_FALSE(find("HUD/ReviveButton")->active_self());
}

// Escape closes the open panel and only that; the next Escape pauses.
TEST_F(NightEffects, EscapeClosesTheOptionsWithoutPausing) {
  load();
  auto* options = find("OptionsManager")->get_component<Options>();
  auto* pause = find("Pause")->get_component<PauseMenu>();
  ASSERT_NE(pause, nullptr);
  tap(tw::Key::O);
  ASSERT_TRUE(options->opened);
  run_seconds(1);  // the slide's cooldown
  tap(tw::Key::Escape);
  EXPECT_FALSE(options->opened);
  EXPECT_FALSE(pause->paused);
  EXPECT_EQ(engine.time().time_scale(), 1);
  // No wait here: pausing must work even straight after the panel was closed.
  tap(tw::Key::Escape);
  EXPECT_TRUE(pause->paused);
}

}  // namespace
