// What must be seen in the night keeps its contrast at every brightness setting: the HUD's
// totem count and eye button against what is drawn under them, a dog's eyes against the dark
// ground beside it, and a giant's cone against the ground beside the cone. Drawn headless on the
// real night at each exposure of the setting's range, on relative luminance. The HUD and the
// eyes are held to WCAG's contrast, (lighter + 0.05) / (darker + 0.05). The cone is lit ground
// and can be no lighter than the ground's own dark colours: its 0.05 flare term would ask it to
// be a grey patch. It is held to the plain ratio of luminances instead, which is what the
// ambient turned up to the light map's top takes away (1.3 : 1 from the light alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "content/map_data.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/access_settings.hpp"
#include "scenes/gameplay_scene.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"

namespace {

constexpr double kDt = 1.0 / 60.0;
// WCAG 2.x: 4.5 : 1 for text, 3 : 1 for the graphics a player must make out.
constexpr double kText = 4.5;
constexpr double kGraphic = 3.0;

struct CueContrast : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  std::unique_ptr<tw::Renderer> renderer;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    engine.register_scene("Gameplay",
                          [](tw::Scene& s) { build_gameplay_scene(s, tw::content::default_forest_map_path()); });
    tw::RendererDef d;
    d.window = false;
    renderer = tw::Renderer::create(d);
    ASSERT_TRUE(renderer);
    engine.add_service(renderer.get());
  }
  void TearDown() override {
    if (renderer) engine.remove_service(renderer.get());
    engine.remove_service(&audio);
    tw::set_light_exposure(1);
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
    tw::set_sorting_layers({"Default"});
  }
  tw::GameObject& find(const char* name) { return *engine.scene()->find(name, true); }
  tw::Vec2 player() { return find("Player").transform().position().xy(); }
  void draw() {
    renderer->draw(engine.scene());
    ASSERT_TRUE(renderer->read_frame(rgba, w, h));
  }
  static double lin(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  // Relative luminance of the pixels of a screen rectangle, sorted.
  std::vector<double> lums(tw::Rect r) const {
    std::vector<double> out;
    for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.h)); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.w)); ++x) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        out.push_back(0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]));
      }
    std::sort(out.begin(), out.end());
    return out;
  }
  static double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
  }
  static double at(const std::vector<double>& v, double q) {
    return v.empty() ? 0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  }
  // A world square of side `size` around p, on screen.
  tw::Rect world_rect(tw::Vec2 p, float size) {
    const tw::Camera* cam = find("Camera2D").get_component<tw::Camera>();
    const tw::Vec2 a = cam->world_to_screen({p.x - size / 2, p.y + size / 2, 0});
    const tw::Vec2 b = cam->world_to_screen({p.x + size / 2, p.y - size / 2, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  tw::Rect ui_rect(const char* name) {
    tw::Rect r;
    EXPECT_TRUE(tw::ui::screen_rect_of(find(name), r)) << name;
    return r;
  }
  static double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
};

TEST_F(CueContrast, TheHudADogsEyesAndAGiantsConeStandOutAtEveryBrightness) {
  for (float e : {AccessSettings::kMinExposure, 1.0f, 1.5f, 2.0f, AccessSettings::kMaxExposure}) {
    SCOPED_TRACE(e);
    tw::set_light_exposure(e);
    mem.set_int("Level", 1);
    ASSERT_TRUE(engine.load_now("Gameplay"));
    find("Giant2").set_active(false);
    find("DogSpawner").get_component<DogSpawner>()->set_enabled(false);
    engine.run_frames(2, kDt);
    const tw::Vec2 p = player();
    // A dog in the dark west of the player (who faces north, out of the torch).
    DogSpawner* spawner = find("DogSpawner").get_component<DogSpawner>();
    tw::GameObject& dog = engine.scene()->instantiate(*spawner->doggy, {p.x - 5.5f, p.y, 0}, {}, &find("DogSpawner"));
    dog.get_component<Dog>()->SetPlayer(&find("Player"));
    engine.frame(kDt);
    engine.time().set_time_scale(0);  // everything holds still
    engine.frame(kDt);
    // A giant south-west, its cone turned east along a row of dark ground.
    tw::GameObject& giant = find("Giant1");
    const tw::Vec2 g = p + tw::Vec2{-10, -3.5f};
    giant.get_component<tw::Rigidbody2D>()->set_position(g);
    giant.transform().set_position({g.x, g.y, 0});
    tw::GameObject& cone = *giant.find_child("Cone");
    cone.transform().set_euler_angles({0, 0, -90});
    draw();

    const tw::Vec2 dogAt = dog.transform().position().xy();
    const double eyes = at(lums(world_rect(dogAt, 1.2f)), 1.0);
    const double beside = mean(lums(world_rect(dogAt + tw::Vec2{0, -1.6f}, 1.2f)));
    const tw::Vec2 apex = cone.transform().position().xy();
    const double inCone = mean(lums(world_rect(apex + tw::Vec2{3.0f, 0}, 1.0f)));
    const double outside = mean(lums(world_rect(apex + tw::Vec2{3.0f, 3.6f}, 1.0f)));
    const std::vector<double> count = lums(ui_rect("TotemCount"));
    const std::vector<double> eye = lums(ui_rect("EyeIcon"));
    std::printf("exposure %.1f: eyes %.1f : 1, cone %.1f : 1, totem count %.1f : 1, eye icon %.1f : 1\n", e,
                contrast(eyes, beside), inCone / outside, contrast(at(count, 1.0), at(count, 0.5)),
                contrast(at(eye, 1.0), at(eye, 0.5)));
    EXPECT_GE(contrast(eyes, beside), kGraphic) << "eyes " << eyes << ", ground " << beside;
    EXPECT_GE(inCone / outside, kGraphic) << "cone " << inCone << ", ground " << outside;
    EXPECT_GE(contrast(at(count, 1.0), at(count, 0.5)), kText);
    EXPECT_GE(contrast(at(eye, 1.0), at(eye, 0.5)), kGraphic);
    engine.time().set_time_scale(1);
  }
}

}  // namespace
