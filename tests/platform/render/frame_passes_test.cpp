// What a frame costs in passes: the counts the renderer keeps, the recorded calls, and the
// blurred backdrop drawn from its cache once it holds still, showing the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"

using namespace tw;

namespace {

constexpr int kW = 320, kH = 180;
constexpr float kPpu = 32;

// Blocks of 4 x 4 texels in random colours, pixel art's scale of detail.
TextureRef noise(int w, int h, std::uint8_t alpha = 255) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t r = static_cast<std::uint32_t>((y / 4) * 7919 + (x / 4)) * 2654435761u;
      r ^= r >> 13;
      r *= 1664525u;
      std::uint8_t* q = &p[(static_cast<std::size_t>(y) * w + x) * 4];
      q[0] = static_cast<std::uint8_t>(r >> 24);
      q[1] = static_cast<std::uint8_t>(r >> 16);
      q[2] = static_cast<std::uint8_t>(r >> 8);
      q[3] = alpha;
    }
  return std::make_shared<Texture>(w, h, std::move(p));
}

class FramePasses : public ::testing::Test {
 public:
  std::unique_ptr<Renderer> renderer;
  Engine engine;
  Scene* scene = nullptr;

  void SetUp() override { start(false); }
  // In a window: OpenGL where there is a display (under xvfb-run -a); false without one.
  bool start(bool window) {
    log_set_echo(false);
    if (renderer) engine.remove_service(renderer.get());
    renderer.reset();
    if (window) {
      const char* display = std::getenv("DISPLAY");
      if (!display || !*display) return false;
    }
    scene = &engine.load_empty("Passes");
    RendererDef d;
    d.logical_w = kW;
    d.logical_h = kH;
    d.window = window;
    if (window) d.driver = "opengl";
    renderer = Renderer::create(d);
    if (!renderer || (window && renderer->driver_name() != "opengl")) return false;
    if (window) renderer->set_window_size(kW, kH);
    engine.add_service(renderer.get());
    GameObject& g = scene->create_object("Main Camera");
    camera = &g.add_component<Camera>();
    camera->orthographic_size = kH / (2 * kPpu);
    return true;
  }
  void TearDown() override {
    if (renderer) engine.remove_service(renderer.get());
  }

  // A sprite of `tex` at `texel_px` screen px per texel, blurred by `amount`.
  SpriteRenderer& blurred(TextureRef tex, float texel_px, float amount) {
    GameObject& g = scene->create_object("Backdrop");
    SpriteRenderer& s = g.add_component<SpriteRenderer>();
    s.sprite = make_sprite(std::move(tex), "backdrop", {0.5f, 0.5f}, kPpu / texel_px);
    s.lit = false;
    auto m = std::make_shared<Material>();
    m->effect = MaterialEffect::Blur;
    m->set_float("_BlurAmount", amount);
    s.material = m;
    return s;
  }

  std::vector<std::uint8_t> frame() {
    renderer->capture_next_frame();
    engine.frame(1.0 / 60.0);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->read_frame(px, w, h));
    return px;
  }
  Camera* camera = nullptr;
};

double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (i % 4 != 3) sum += std::abs(a[i] - b[i]);
  return sum / (static_cast<double>(a.size()) * 0.75);
}

TEST_F(FramePasses, ScreenCoveringBlurIsDrawnOnceItHoldsStillAndLooksTheSame) {
  if (!start(true)) GTEST_SKIP() << "no display with OpenGL (run under xvfb-run -a)";
  // 3 px per texel (the cache holds 5 per texel), 23 and 15 px over the edges: at least the
  // blur's reach of 4 texels.
  SpriteRenderer& s = blurred(noise(122, 70), 3, 4);
  const std::vector<std::uint8_t> copies = frame();  // first sight: the nine copies
  const int direct_draws = renderer->stats().passes.draws;
  frame();  // held still: blurred into the cache, then one copy
  const std::vector<std::uint8_t> cached = frame();
  const gfx::FrameCounts& c = renderer->stats().passes;
  EXPECT_LE(c.draws, direct_draws - 8);
  EXPECT_EQ(c.target_switches, 0);
  EXPECT_LT(mean_difference(copies, cached), 0.25);  // in 1/255

  // A new amount is drawn as copies until it holds again, then from a new cache.
  s.material->set_float("_BlurAmount", 2);
  const std::vector<std::uint8_t> moving = frame();
  EXPECT_EQ(renderer->stats().passes.draws, direct_draws);
  frame();
  const std::vector<std::uint8_t> held = frame();
  EXPECT_LE(renderer->stats().passes.draws, direct_draws - 8);
  EXPECT_LT(mean_difference(moving, held), 0.25);
  EXPECT_GT(mean_difference(copies, held), 2.0);  // and it is the new blur, not the old one
}

TEST_F(FramePasses, BlurThatDoesNotCoverTheScreenOrSeeThroughStaysCopies) {
  // In a window where there is one; off screen (SDL's software renderer) always copies.
  const bool window = start(true) || !start(false);
  SCOPED_TRACE(window ? "window" : "off screen");
  struct Case {
    const char* what;
    int w, h;
    std::uint8_t alpha;
  };
  const Case cases[] = {
      {"smaller than the screen", 100, 60, 255},
      {"its ragged edge on screen", 164, 94, 255},  // 2 px over each edge, the reach is 8
      {"see-through texels", 176, 106, 200},
      {"off screen, software", 176, 106, 255},
  };
  for (const Case& k : cases) {
    if (std::string(k.what).find("software") != std::string::npos && !start(false)) continue;
    SpriteRenderer& s = blurred(noise(k.w, k.h, k.alpha), 2, 4);
    frame();
    const int first = renderer->stats().passes.draws;
    frame();
    frame();
    EXPECT_EQ(renderer->stats().passes.draws, first) << k.what;
    scene->destroy_now(s.game_object());
  }
}

TEST_F(FramePasses, LitFrameSwitchesTargetTwiceAndRecordsItsCalls) {
  GameObject& sun = scene->create_object("Sun");
  Light2D& ambient = sun.add_component<Light2D>();
  ambient.light_type = LightType::Global;
  ambient.intensity = 0.3f;
  GameObject& lamp = scene->create_object("Lamp");
  Light2D& l = lamp.add_component<Light2D>();
  l.point_light_outer_radius = 2;
  camera->game_object().add_component<PostProcessVolume>();
  GameObject& ground = scene->create_object("Ground");
  ground.add_component<SpriteRenderer>().sprite = make_sprite(noise(kW, kH), "ground", {0.5f, 0.5f}, kPpu);
  renderer->set_recording(true);
  frame();
  const gfx::FrameCounts& c = renderer->stats().passes;
  // Into the light map and back; the post pass rides in the map, so its multiply is the only one.
  EXPECT_EQ(c.target_switches, 2);
  EXPECT_EQ(c.clears, 2);
  int lights = 0, multiplies = 0;
  for (const gfx::DrawRecord& r : renderer->recorded()) {
    lights += r.kind == gfx::DrawRecord::Kind::Light;
    multiplies += r.light_map;
  }
  EXPECT_EQ(lights, 1);
  EXPECT_EQ(multiplies, 1);

  // No light at all: no light map, no switch.
  scene->destroy_now(sun);
  scene->destroy_now(lamp);
  frame();
  EXPECT_EQ(renderer->stats().passes.target_switches, 0);
  EXPECT_EQ(renderer->stats().passes.clears, 1);
  renderer->set_recording(false);
  EXPECT_TRUE(renderer->recorded().empty());
}

}  // namespace
