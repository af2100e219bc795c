// The end sequence on a small scene of its own: pictures with shadows and lights fading in one
// after another once the director is activated, the titles made on time, and the scroller that
// ends the game.
#include "progression/end_sequence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "scenes/end_sequence.hpp"

namespace {

// Every simulated time in these tests is a count of these fixed steps, so the results do not
// depend on the speed of the machine.
constexpr double kFrame = 1.0 / 60.0;

// Builds the director, its camera and a titles template in code. A test adds pictures first, then
// calls activate(), then moves time on with seconds(). Pictures must exist before activation,
// because that is when they are hidden and their light intensities recorded.
struct EndSequence : ::testing::Test {
  tw::Engine engine;
  tw::Scene* s = nullptr;
  tw::GameObject* director = nullptr;
  ShowAfterDeath* show = nullptr;
  tw::Camera* camera = nullptr;
  std::vector<tw::GameObject*> pictures;
  tw::GameObject* titles = nullptr;  // the template

  // A picture: a sprite tinted (0.9, 0.8, 0.7), a shadow child and a light, as asked.
  tw::GameObject& picture(const char* name, bool sprite, bool shadow, float light) {
    // The order of the calls is the order of the fades, since each picture is appended to the
    // director's list. A light of 0 means no Light2D component at all, so light() must not be used
    // on such a picture.
    tw::GameObject& p = s->create_object(name, director);
    if (sprite) p.add_component<tw::SpriteRenderer>().color = tw::Color{0.9f, 0.8f, 0.7f, 1};
    if (shadow) s->create_object("shadow", &p).add_component<tw::SpriteRenderer>();
    if (light > 0) p.add_component<tw::Light2D>().intensity = light;
    show->objects.emplace_back(&p);
    pictures.push_back(&p);
    return p;
  }

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    // The scroller ends by going to this scene, so an empty one is registered for it.
    engine.register_scene("Menu", [](tw::Scene&) {});
    s = &engine.load_empty("TheVoid");
    camera = &s->create_object("Camera2D").add_component<tw::Camera>();
    director = &s->create_object("EndSequence");
    show = &director->add_component<ShowAfterDeath>();
    // With these values picture i (from 0) fades between 1 + 2i and 3 + 2i seconds after
    // activation, and the titles are due at 1 + 3 = 4 seconds.
    show->initDelay = 1;
    show->delay = 2;
    show->startIntensity = 0;
    show->endIntensity = 1;
    show->endTitlesDelay = 3;

    titles = &s->create_template("EndTitles");
    tw::GameObject& canvas = s->create_object("Canvas", titles);
    canvas.add_component<tw::Canvas>();
    tw::GameObject& panel = s->create_object("Panel", &canvas);
    auto& rect = panel.add_component<tw::RectTransform>();
    rect.anchored_position = {5, -100};
    auto& scroller = titles->add_component<UpScroller>();
    scroller.obj = &rect;
    scroller.speed = 100;
    // From -100 to 200 is 300 units, which at speed 100 takes 3 seconds.
    scroller.delPosY = 200;
    scroller.dir = 1;
    show->endTitles = titles;
  }
  void TearDown() override { engine.time().set_time_scale(1); }

  // Loads the scene with the director inactive, as the end scene has it, and activates it.
  void activate() {
    // The frame runs while the director is still inactive, so the rest of the scene has started
    // and the sequence's clock begins at set_active(true).
    director->set_active(false);
    s->load();
    engine.frame(kFrame);
    director->set_active(true);
  }
  // Adding 0.5 before the cast rounds to the nearest frame; plain truncation could lose one when
  // the division lands just under a whole number. 0.9 s gives 54 frames.
  void seconds(double t) { engine.run_frames(static_cast<int>(t / kFrame + 0.5), kFrame); }
  static float alpha(tw::GameObject* p) { return p->get_component<tw::SpriteRenderer>()->color.a; }
  // Relies on the shadow being the picture's first child.
  static tw::Color shadow(tw::GameObject* p) { return p->child(0)->get_component<tw::SpriteRenderer>()->color; }
  static float light(tw::GameObject* p) { return p->get_component<tw::Light2D>()->intensity; }
  // The made copy is looked up by the name it is given, which differs from the template's
  // "EndTitles".
  tw::GameObject* made_titles() const { return s->find("ffffrrt"); }
};

TEST_F(EndSequence, ActivationHidesEveryPictureAndRecordsTheLightsInOrder) {
  picture("a", true, true, 0.8f);
  picture("b", true, false, 1.2f);
  picture("c", true, true, 0);  // no light
  picture("d", false, true, 0.5f);
  activate();
  ASSERT_NE(show->fadeObjects.get(), nullptr);
  EXPECT_EQ(director->get_component<FadeObjects>(), show->fadeObjects.get());
  // Checked without running another frame: activation itself does the recording. The list has no
  // entry for "c", so an index into it is not a picture index.
  EXPECT_EQ(show->lightInt, (std::vector<float>{0.8f, 1.2f, 0.5f}));
  for (tw::GameObject* p : {pictures[0], pictures[1], pictures[2]}) {
    const tw::Color c = p->get_component<tw::SpriteRenderer>()->color;
    EXPECT_EQ(c, (tw::Color{0.9f, 0.8f, 0.7f, 0})) << p->name << ": colour kept, alpha 0";
  }
  for (tw::GameObject* p : {pictures[0], pictures[2], pictures[3]})
    EXPECT_EQ(shadow(p), (tw::Color{0, 0, 50, 0})) << p->name;
  EXPECT_EQ(light(pictures[0]), 0);
  EXPECT_EQ(light(pictures[1]), 0);
  EXPECT_EQ(light(pictures[3]), 0);
}

TEST_F(EndSequence, PicturesFadeInOneAfterAnotherWithTheirShadowsAndLights) {
  // The scene pre-fills one intensity of its own: the pictures' lights begin at index 1.
  show->lightInt = {5.0f};
  // The recorded intensities follow the pre-filled one, giving 5, 0.8, 1.5. Starting at 0 would
  // fade the first picture's light towards 5.
  show->lightIndex = 1;
  show->endTitlesDelay = 100;  // no titles to end the scene meanwhile
  picture("a", true, true, 0.8f);
  picture("b", true, true, 0);
  picture("c", true, true, 1.5f);
  activate();
  seconds(0.9);
  EXPECT_FALSE(show->oneTime);
  EXPECT_EQ(alpha(pictures[0]), 0);
  seconds(0.2);  // 1.1 s: the first picture is on its way
  EXPECT_TRUE(show->oneTime);
  EXPECT_GT(alpha(pictures[0]), 0);
  // 0.1 s into a 2 s fade is an alpha of about 0.05.
  EXPECT_LT(alpha(pictures[0]), 0.1f);
  EXPECT_EQ(alpha(pictures[1]), 0);

  // Fully visible at about 2, 4 and 6 s after the start; each begins as the one before ends.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(pictures[i]->name);
    // For the first picture this is 2.9 s after activation, an alpha of about 0.95. The next 0.2 s
    // passes the end at 3 s and takes the second picture just past its start.
    seconds(1.8);  // just before the end of its fade
    EXPECT_LT(alpha(pictures[i]), 1);
    EXPECT_GT(alpha(pictures[i]), 0.9f);
    seconds(0.2);
    EXPECT_FLOAT_EQ(alpha(pictures[i]), 1);
    EXPECT_EQ(pictures[i]->get_component<tw::SpriteRenderer>()->color.r, 0.9f);
    EXPECT_FLOAT_EQ(shadow(pictures[i]).a, 0.7f);
    // The blue of 50 is far above the usual 0 to 1 range and must come through the fade unclamped.
    EXPECT_EQ(shadow(pictures[i]).b, 50);
    if (i + 1 < 3) {
      EXPECT_GT(alpha(pictures[i + 1]), 0);
    }
  }
  EXPECT_FLOAT_EQ(light(pictures[0]), 0.8f);
  // "b" has no light and uses up no entry, so "c" gets 1.5.
  EXPECT_FLOAT_EQ(light(pictures[2]), 1.5f);
  seconds(2);
  EXPECT_FLOAT_EQ(light(pictures[0]), 0.8f);
  EXPECT_FLOAT_EQ(alpha(pictures[2]), 1);
}

TEST_F(EndSequence, APictureWithoutASpriteIsSkippedAndKeepsItsLightsPlace) {
  picture("a", false, true, 0.8f);
  picture("b", true, false, 1.2f);
  activate();
  seconds(1.1);
  bool warned = false;
  // SetUp cleared the log, so a match can only come from this test.
  for (const auto& l : tw::log_lines())
    warned |= l.level == tw::LogLevel::Warning && l.text == "Object does not have a SpriteRenderer";
  EXPECT_TRUE(warned);
  // 5.1 s in all: enough for both pictures' turns (1 + 2 + 2), and before the titles would end the
  // scene at about 7 s.
  seconds(4);
  EXPECT_EQ(light(pictures[0]), 0) << "its light stays dark";
  EXPECT_FLOAT_EQ(alpha(pictures[1]), 1);
  EXPECT_FLOAT_EQ(light(pictures[1]), 1.2f) << "the next picture still gets its own intensity";
}

TEST_F(EndSequence, TitlesComeOnTimeEvenWhilePicturesStillFade) {
  for (const char* n : {"a", "b", "c"}) picture(n, true, true, 1);
  activate();
  seconds(3.9);  // initDelay 1 + endTitlesDelay 3 = 4
  EXPECT_EQ(made_titles(), nullptr);
  seconds(0.2);
  tw::GameObject* t = made_titles();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->parent(), director);
  // The second picture fades from 3 to 5 s, so at 4.1 s it is a little over half visible.
  EXPECT_LT(alpha(pictures[1]), 1) << "the second picture is still fading in";
  // The template's canvas was given no camera; the made copy must have received the scene's.
  EXPECT_EQ(t->child(0)->get_component<tw::Canvas>()->render_camera.get(), camera);
}

TEST_F(EndSequence, TheTitlesScrollUpAndTheGameGoesBackToTheMenu) {
  // No pictures are added, so this also covers an empty list: the titles still come at 4 s.
  activate();
  seconds(4.1);
  tw::GameObject* t = made_titles();
  ASSERT_NE(t, nullptr);
  auto* scroller = t->get_component<UpScroller>();
  tw::GameObject* panel = t->child(0)->child(0);
  const float y0 = scroller->currPosY;
  EXPECT_GT(y0, -100);
  // At most about a tenth of a second of scrolling at 100 a second has passed since the titles
  // were made.
  EXPECT_LT(y0, -90);
  seconds(1);
  // One frame moves the panel by about 1.67, so the tolerance allows for one frame of difference.
  EXPECT_NEAR(scroller->currPosY - y0, 100, 2);
  EXPECT_EQ(panel->get_component<tw::RectTransform>()->anchored_position.x, 5);
  EXPECT_FALSE(tw::scene_fade().busy());
  seconds(2);  // from -100 to 200 at 100 a second
  EXPECT_TRUE(tw::scene_fade().busy());
  EXPECT_FALSE(scroller->enabled());
  // Searched by name, because the pointer taken earlier no longer leads to a live panel.
  EXPECT_EQ(s->find("Panel"), nullptr);
  seconds(1.1);
  EXPECT_EQ(engine.scene_name(), "Menu");
}

// The scroller alone, on a panel of a scene of its own.
struct Scroller : ::testing::Test {
  tw::Engine engine;
  tw::Scene* s = nullptr;
  UpScroller* up = nullptr;
  tw::RectTransform* rect = nullptr;
  void SetUp() override {
    tw::log_set_echo(false);
    engine.register_scene("Menu", [](tw::Scene&) {});
  }
  // Can be called more than once in a test: each call replaces the scene and points s, rect and up
  // at the new objects. The scroller's fields are set before load(), and the closing frame already
  // makes its first step.
  void make(float speed, int dir, float y, float del) {
    s = &engine.load_empty("Titles");
    tw::GameObject& canvas = s->create_object("TitlesCanvas");
    canvas.add_component<tw::Canvas>();
    tw::GameObject& panel = s->create_object("Panel", &canvas);
    rect = &panel.add_component<tw::RectTransform>();
    rect->anchored_position = {0, y};
    up = &canvas.add_component<UpScroller>();
    up->obj = rect;
    up->speed = speed;
    up->dir = dir;
    up->delPosY = del;
    s->load();
    engine.frame(kFrame);
  }
  void seconds(double t) { engine.run_frames(static_cast<int>(t / kFrame + 0.5), kFrame); }
};

TEST_F(Scroller, ASpeedOfZeroOrBelowScrollsAtTenAndDirectionZeroIsUp) {
  for (float speed : {0.0f, -5.0f}) {
    SCOPED_TRACE(speed);
    make(speed, 0, 0, 1000);
    EXPECT_EQ(up->speed, 10);
    EXPECT_EQ(up->dir, 1);
    seconds(2);
    // Two seconds at 10 a second, plus the frame that make() ran: about 20.17.
    EXPECT_NEAR(rect->anchored_position.y, 20.0f + 10.0f * kFrame, 0.2f);
  }
}

TEST_F(Scroller, APanelAlreadyAtItsEndEndsAtOnce) {
  // Start and end are both 300, so the single frame inside make() is enough to finish.
  make(50, 1, 300, 300);
  EXPECT_TRUE(tw::scene_fade().busy());
  EXPECT_FALSE(up->enabled());
  seconds(1.1);
  EXPECT_EQ(engine.scene_name(), "Menu");
}

TEST_F(Scroller, NoPanelEndsTheGameInsteadOfStayingOnTheTitles) {
  make(50, 1, 0, 300);
  // The scroller sits on the canvas and outlives the panel. After one frame at speed 50 the panel
  // was near 0.8, far from 300, so only its absence can end the scroll.
  s->destroy_now(rect->game_object());
  engine.frame(kFrame);
  EXPECT_TRUE(tw::scene_fade().busy());
  EXPECT_FALSE(up->enabled());
}

}  // namespace

// The end scene's own content: three lit pictures, then titles that start below the screen and
// scroll off its top before the game returns to the menu.
TEST(EndSequenceContent, PlaysThroughToTheMenu) {
  tw::log_set_echo(false);
  tw::Engine engine;
  engine.register_scene("Menu", [](tw::Scene&) {});
  tw::Scene& s = engine.load_empty("TheVoid");
  s.create_object("Camera2D").add_component<tw::Camera>();
  tw::GameObject& director = s.create_object("EndSequence");
  // Made inactive before its content is built, so that load() and the first frame do not start the
  // sequence.
  director.set_active(false);
  const EndSequenceDef def;
  ShowAfterDeath& show = build_end_sequence_content(s, director, def);
  s.load();
  engine.frame(kFrame);
  ASSERT_EQ(show.objects.size(), 3u);
  std::vector<float> authored;
  // Read before activation, which sets the lights to 0.
  for (const auto& p : show.objects) authored.push_back(p->get_component<tw::Light2D>()->intensity);

  director.set_active(true);
  EXPECT_EQ(show.lightInt, authored);
  const double pictures_done = def.initDelay + 3.0 * def.delay;
  engine.run_frames(static_cast<int>((pictures_done + 0.1) / kFrame), kFrame);
  for (std::size_t i = 0; i < 3; ++i) {
    tw::GameObject* p = show.objects[i].get();
    EXPECT_FLOAT_EQ(p->get_component<tw::SpriteRenderer>()->color.a, 1) << p->name;
    EXPECT_FLOAT_EQ(p->get_component<tw::Light2D>()->intensity, authored[i]) << p->name;
    EXPECT_EQ(p->child(0)->name, "shadow");
  }

  // Continues the clock from the frames already run; the limit of 60 stops the loop if the titles
  // never come.
  double t = pictures_done + 0.1;
  while (!s.find("ffffrrt") && t < 60) {
    engine.frame(kFrame);
    t += kFrame;
  }
  // The tolerance is three frames.
  EXPECT_NEAR(t, def.initDelay + def.endTitlesDelay, 0.05);
  tw::GameObject* panel = s.find("Panel");
  ASSERT_NE(panel, nullptr);
  tw::Rect r;
  ASSERT_TRUE(tw::ui::screen_rect_of(*panel, r));
  // Screen y grows downwards, so a top edge at the screen's height is just out of view; the 2
  // allows for scrolling already done.
  EXPECT_GE(r.y, tw::screen_size().y - 2) << "the titles begin below the screen";
  // Once the scene name changes the loop ends, and nothing of the old scene is touched after it.
  while (engine.scene_name() == "TheVoid" && t < 120) {
    engine.frame(kFrame);
    t += kFrame;
  }
  EXPECT_EQ(engine.scene_name(), "Menu");
  // t counts from activation, so both bounds include the pictures as well as the titles.
  EXPECT_GT(t, 30) << "the titles take their time";
  EXPECT_LT(t, 60);
}
