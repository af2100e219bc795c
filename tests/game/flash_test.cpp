// Every effect that could flash, drawn headless frame by frame at 60 frames a second and measured
// (flash_meter.hpp): at most 3 flashes in any second and no red flash, with "Reduce flashing" off
// and on; with it on, no effect pops: every change is a fade.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/map_data.hpp"
#include "flash_meter.hpp"
#include "home/ambience.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "scenes/count_rewards_scene.hpp"
#include "scenes/gameplay_scene.hpp"
#include "world/look_at.hpp"
#include "world/spider.hpp"
#include "world/totem.hpp"

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kW = 320, kH = 180;
constexpr int kSettle = 90;  // frames: the scene's own fade-in is over

struct Flashes : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  std::unique_ptr<tw::Renderer> renderer;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    engine.register_scene("Gameplay",
                          [](tw::Scene& s) { build_gameplay_scene(s, tw::content::default_forest_map_path()); });
    register_count_rewards_scene(engine);
    engine.register_scene("BedRoom", [](tw::Scene& s) { s.create_object("Home"); });
    tw::RendererDef d;
    d.logical_w = kW;
    d.logical_h = kH;
    d.window = false;
    renderer = tw::Renderer::create(d);
    ASSERT_TRUE(renderer);
    engine.add_service(renderer.get());
  }
  void TearDown() override {
    settings().values().access = AccessSettings{};
    settings().values().access.Apply();
    if (renderer) engine.remove_service(renderer.get());
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
    tw::set_sorting_layers({"Default"});
  }

  template <class T>
  T* first() {
    for (T* c : engine.scene()->find_objects_of_type<T>())
      if (!c->destroying()) return c;
    return nullptr;
  }
  tw::GameObject* player() { return engine.scene()->find("Player"); }
  void put_near_player(tw::GameObject& g, tw::Vec2 by) {
    const tw::Vec3 p = player()->transform().position();
    g.transform().set_position({p.x + by.x, p.y + by.y, 0});
  }
  // The player's body touches the spider: the first touch wakes it, the next shows its picture.
  void touch(spider& sp) {
    auto* body = player()->get_component<tw::CircleCollider2D>();
    ASSERT_NE(body, nullptr);
    put_near_player(sp.game_object(), {1, 0});
    sp.on_trigger_enter(*body);
  }
};

// The meter itself, on painted frames: it must catch a strobe anywhere on the screen, in grey or
// in red, and let slow swings, ripples and bright-only changes be.
TEST(FlashMeter, CatchesStrobesWholeOrInOneCellAndRedOnesApart) {
  struct Patch {
    const char* name;
    std::uint8_t lo[3], hi[3];  // the two states' colours
    int x0, y0, x1, y1;         // where they alternate (the rest stays black)
    int period;                 // frames of one cycle
    int changes, red;           // the most in a second, at least (-1: no flash, one change at most)
  };
  // 60 and 150 of 255 are luminances of about 0.045 and 0.30.
  const Patch cases[] = {
      {"a 5 Hz strobe over the whole screen", {60, 60, 60}, {150, 150, 150}, 0, 0, kW, kH, 12, 9, -1},
      {"a 5 Hz strobe in a patch of one cell", {60, 60, 60}, {150, 150, 150}, 100, 60, 140, 90, 12, 9, -1},
      // Too dim for a general flash in any region, but a red one.
      {"a 2 Hz red blink in a patch", {0, 0, 0}, {230, 10, 10}, 100, 60, 140, 90, 30, -1, 3},
      {"a slow 0.5 Hz swing", {60, 60, 60}, {150, 150, 150}, 0, 0, kW, kH, 120, -1, -1},
      {"a ripple under 0.10", {60, 60, 60}, {80, 80, 80}, 0, 0, kW, kH, 6, -1, -1},
      {"bright states only", {235, 235, 235}, {255, 255, 255}, 0, 0, kW, kH, 6, -1, -1},
  };
  for (const Patch& k : cases) {
    SCOPED_TRACE(k.name);
    flash::Meter meter(kW, kH);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
    for (int f = 0; f < 180; ++f) {
      const std::uint8_t* c = (f % k.period) < k.period / 2 ? k.lo : k.hi;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const bool in = x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
          std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
          for (int i = 0; i < 3; ++i) p[i] = in ? c[i] : 0;
          p[3] = 255;
        }
      meter.add(rgba);
    }
    if (k.changes < 0) EXPECT_LE(meter.most_changes_in_a_second(), 1);
    else EXPECT_GE(meter.most_changes_in_a_second(), k.changes);
    if (k.red < 0) EXPECT_LE(meter.most_red_changes_in_a_second(), 1);
    else EXPECT_GE(meter.most_red_changes_in_a_second(), k.red);
  }
}

struct Effect {
  const char* name;
  const char* scene;
  int frames;  // measured, after the settling frames
  // Called before each measured frame with its index.
  std::function<void(Flashes&, int)> drive;
  // Under reduce flashing every change of the picture is a fade, except controls that appear
  // (one change each, never a flash: the revive offer's button and countdown).
  bool controlsAppear = false;
};

TEST_F(Flashes, NoEffectFlashesMoreThanThreeTimesASecondNorRedAndReduceFlashingFadesThem) {
  const std::vector<Effect> effects = {
      {"the glitch overlay: bursts with half a second of quiet between them", "Gameplay", 12 * 60,
       [](Flashes& t, int f) {
         glitch* g = t.first<glitch>();
         ASSERT_NE(g, nullptr);
         if (f == 60) {
           EXPECT_TRUE(g->MusicIsPlaying);  // the effect is really there
         }
         if (f != 0) return;
         g->minRandomCooldown = g->maxRandomCooldown = 0.5f;
         g->musicCooldown = 0.5f;
         g->timer = 0;
       }},
      {"the eye shown, then hidden by a shattered totem that fades out", "Gameplay", 4 * 60,
       [](Flashes& t, int f) {
         if (f == 0) {
           // Every totem beside the player: each light is on, and B shatters them together.
           for (totem* k : t.engine.scene()->find_objects_of_type<totem>()) t.put_near_player(k->game_object(), {2, 1});
           LookAt* eye = t.first<LookAt>();
           ASSERT_NE(eye, nullptr);
           eye->UseAbility(t.engine.scene()->find("EyeIcon"));
         }
         if (f == 30) {
           EXPECT_EQ(t.first<LookAt>()->currState, LookAt::States::totemsLeft);
         }
         if (f == 60) t.engine.input().push_key(tw::Key::B, true);
         if (f == 62) t.engine.input().push_key(tw::Key::B, false);
       }},
      {"the spider's picture, three spiders 1.2 s apart", "Gameplay", 5 * 60,
       [](Flashes& t, int f) {
         if (f % 72 > 1 || f > 145) return;
         std::vector<spider*> spiders = t.engine.scene()->find_objects_of_type<spider>();
         const std::size_t i = static_cast<std::size_t>(f / 72);
         ASSERT_GT(spiders.size(), i);
         t.touch(*spiders[i]);
         if (f % 72 == 1) {
           EXPECT_TRUE(spiders[i]->spiderPNG->active_self());
         }
       }},
      {"the revive offer's dimming, accepted half a second in", "Gameplay", 5 * 60,
       [](Flashes& t, int f) {
         movement* m = t.player()->get_component<movement>();
         ASSERT_NE(m, nullptr);
         if (f == 0) m->death(2, "");
         if (f == 90) t.engine.scene()->find("ReviveButton")->get_component<tw::Button>()->click();
       },
       true},
      {"three bites, each after the knockback of the one before", "Gameplay", 4 * 60,
       [](Flashes& t, int f) {
         if (f % 45 != 0 || f > 90) return;
         movement* m = t.player()->get_component<movement>();
         ASSERT_NE(m, nullptr);
         m->lives = 3;  // every bite blinks, none kills
         m->GetHit(1, {-1, 0}, 1);
       }},
      {"the reward screen's fireworks", "CountRewards", 10 * 60, [](Flashes&, int) {}},
  };
  for (bool reduce : {false, true}) {
    for (const Effect& e : effects) {
      SCOPED_TRACE(std::string(e.name) + (reduce ? ", reduce flashing" : ""));
      settings().values().access.reduceFlashing = reduce;
      settings().values().access.Apply();
      mem.delete_all();
      mem.set_int("Level", 2);
      mem.set_int("DogsKilled", 12);
      tw::random().set_seed(7);
      ASSERT_TRUE(engine.load_now(e.scene));
      engine.run_frames(kSettle, kDt);
      flash::Meter meter(kW, kH);
      std::vector<std::uint8_t> rgba;
      for (int f = 0; f < e.frames && engine.scene_name() == e.scene; ++f) {
        e.drive(*this, f);
        if (HasFatalFailure()) return;
        engine.frame(kDt);
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->read_frame(rgba, w, h));
        ASSERT_EQ(w * h, kW * kH);
        meter.add(rgba);
      }
      EXPECT_GE(meter.frames(), e.frames - 1);
      EXPECT_LE(meter.most_changes_in_a_second(), 6) << "three flashes are six changes";
      EXPECT_LE(meter.most_red_changes_in_a_second(), 1) << "a red flash is two changes";
      if (reduce && !e.controlsAppear) {
        // A flash-sized change (0.10) spread over seven frames or more.
        EXPECT_LT(meter.largest_step(), 0.015)
            << "a change of this size from one frame to the next is a pop, not a fade";
      }
      std::printf("[ %s%s ] changes in a second %d, red %d, largest step %.4f, widest range %.4f\n", e.name,
                  reduce ? ", reduce flashing" : "", meter.most_changes_in_a_second(),
                  meter.most_red_changes_in_a_second(), meter.largest_step(), meter.widest_range());
    }
  }
}

}  // namespace
