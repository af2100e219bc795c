// Whole scenes drawn by the renderer and read back: lights from the components, sorting,
// culling, flips, materials, render targets, post-processing, the fade, screenshots and the
// letterbox of a window.
// Long (about 800 lines): each case draws a real frame and reads its pixels back through one
// shared fixture and its pixel helpers; the cases are small, there are just many features.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"

using namespace tw;

namespace {

constexpr int kW = 320, kH = 180;
constexpr float kPpu = 32;  // the test camera shows 32 logical px per world unit

struct Pixels {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
  int r(int x, int y) const { return at(x, y)[0]; }
  int g(int x, int y) const { return at(x, y)[1]; }
  int b(int x, int y) const { return at(x, y)[2]; }
  int luma(int x, int y) const { return (r(x, y) + g(x, y) + b(x, y)) / 3; }
};

// World point to the pixel the test camera (at the origin) puts it on.
int px(float wx) { return static_cast<int>(kW / 2 + wx * kPpu); }
int py(float wy) { return static_cast<int>(kH / 2 - wy * kPpu); }

TextureRef solid(int w, int h, Color c) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < p.size(); i += 4) {
    p[i] = static_cast<std::uint8_t>(c.r * 255);
    p[i + 1] = static_cast<std::uint8_t>(c.g * 255);
    p[i + 2] = static_cast<std::uint8_t>(c.b * 255);
    p[i + 3] = static_cast<std::uint8_t>(c.a * 255);
  }
  return std::make_shared<Texture>(w, h, std::move(p));
}

class SceneRenderTest : public ::testing::Test {
 public:
  // Declared before the engine, so the engine (which tells its services about the unload)
  // goes first.
  std::unique_ptr<Renderer> renderer;
  Engine engine;
  Scene* scene = nullptr;

  void SetUp() override {
    log_set_echo(false);
    scene = &engine.load_empty("RenderTest");
    renderer = make_renderer(false);
    ASSERT_TRUE(renderer);
    engine.add_service(renderer.get());
  }
  void TearDown() override {
    if (renderer) engine.remove_service(renderer.get());
    set_sorting_layers({"Default"});
  }

  static std::unique_ptr<Renderer> make_renderer(bool window) {
    RendererDef d;
    d.logical_w = kW;
    d.logical_h = kH;
    d.window = window;
    return Renderer::create(d);
  }

  Camera& camera(Vec2 pos = {}, std::string name = "Main Camera") {
    GameObject& g = scene->create_object(std::move(name));
    g.transform().set_position(pos);
    Camera& c = g.add_component<Camera>();
    c.orthographic_size = kH / (2 * kPpu);
    return c;
  }

  SpriteRenderer& sprite(const std::string& name, TextureRef tex, Vec2 pos, Vec2 pivot = {0.5f, 0.5f}) {
    GameObject& g = scene->create_object(name);
    g.transform().set_position(pos);
    SpriteRenderer& s = g.add_component<SpriteRenderer>();
    s.sprite = make_sprite(std::move(tex), name, pivot, kPpu);
    return s;
  }

  // A white sprite over the whole view.
  SpriteRenderer& backdrop(Color c = Color::white()) { return sprite("Backdrop", solid(kW, kH, c), {0, 0}); }

  Light2D& point_light(Vec2 pos, float inner, float outer) {
    GameObject& g = scene->create_object("Light");
    g.transform().set_position(pos);
    Light2D& l = g.add_component<Light2D>();
    l.point_light_inner_radius = inner;
    l.point_light_outer_radius = outer;
    return l;
  }

  Pixels frame() {
    engine.frame(1.0 / 60.0);
    Pixels p;
    EXPECT_TRUE(renderer->read_frame(p.rgba, p.w, p.h));
    return p;
  }
};

TEST_F(SceneRenderTest, PointLightLightsInsideItsRadiusAndNothingIsLitOutsideAtZeroAmbient) {
  camera();
  backdrop();
  point_light({1, 0}, 0.25f, 1.5f);
  Pixels p = frame();
  EXPECT_GT(p.luma(px(1), py(0)), 200);   // at the light
  EXPECT_GT(p.luma(px(1.6f), py(0)), 0);  // in the falloff
  EXPECT_LT(p.luma(px(2.1f), py(0)), p.luma(px(1.5f), py(0)));
  EXPECT_EQ(p.luma(px(2.8f), py(0)), 0);  // past the outer radius
  EXPECT_EQ(p.luma(px(-3), py(1)), 0);    // far from every light
  EXPECT_EQ(p.luma(5, 5), 0);
  EXPECT_EQ(renderer->stats().lights_drawn, 1);
}

TEST_F(SceneRenderTest, ConeFollowsTheUpAxisOfTheLightsObject) {
  struct Case {
    float turn;  // degrees about z, counter-clockwise
    Vec2 lit, dark1, dark2;
  };
  const Case cases[] = {
      {0, {0, 1.2f}, {0, -1.2f}, {1.2f, 0}},
      {90, {-1.2f, 0}, {1.2f, 0}, {0, 1.2f}},
      {180, {0, -1.2f}, {0, 1.2f}, {-1.2f, 0}},
      {-90, {1.2f, 0}, {-1.2f, 0}, {0, -1.2f}},
  };
  camera();
  backdrop();
  // The cone sits on a child, so the parent's turn must carry over too.
  GameObject& holder = scene->create_object("Holder");
  Light2D& l = point_light({0, 0}, 0.5f, 2.0f);
  l.game_object().set_parent(&holder);
  l.point_light_inner_angle = 40;
  l.point_light_outer_angle = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    holder.transform().set_euler_angles({0, 0, c.turn});
    Pixels p = frame();
    EXPECT_GT(p.luma(px(c.lit.x), py(c.lit.y)), 60);
    EXPECT_EQ(p.luma(px(c.dark1.x), py(c.dark1.y)), 0);
    EXPECT_EQ(p.luma(px(c.dark2.x), py(c.dark2.y)), 0);
  }
  // A cone of 0 degrees gives no light at all.
  l.point_light_inner_angle = l.point_light_outer_angle = 0;
  Pixels p = frame();
  EXPECT_EQ(p.luma(px(0), py(1.2f)), 0);
}

TEST_F(SceneRenderTest, GlobalLightSetsTheAmbientAndUnlitSpritesSkipTheLightMap) {
  camera();
  backdrop();
  GameObject& g = scene->create_object("Global");
  Light2D& global = g.add_component<Light2D>();
  global.light_type = LightType::Global;
  global.color = {1, 0.5f, 0.25f, 1};
  global.intensity = 0.8f;
  SpriteRenderer& unlit = sprite("Unlit", solid(32, 32, {0.5f, 0.5f, 0.5f, 1}), {-2, 0});
  unlit.lit = false;
  unlit.sorting_order = 1;
  auto additive_mat = std::make_shared<Material>();
  additive_mat->effect = MaterialEffect::Unlit;
  SpriteRenderer& by_material = sprite("ByMaterial", solid(32, 32, {0.5f, 0.5f, 0.5f, 1}), {2, 0});
  by_material.material = additive_mat;
  by_material.sorting_order = 1;
  Pixels p = frame();
  EXPECT_NEAR(p.r(px(0), py(1.5f)), 204, 4);
  EXPECT_NEAR(p.g(px(0), py(1.5f)), 102, 4);
  EXPECT_NEAR(p.b(px(0), py(1.5f)), 51, 4);
  for (float x : {-2.0f, 2.0f}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(p.r(px(x), py(0)), 128, 3);
    EXPECT_NEAR(p.b(px(x), py(0)), 128, 3);
  }
  // Without any light in the scene, lit sprites show at full brightness (menus, titles).
  scene->destroy_now(g);
  p = frame();
  EXPECT_GT(p.luma(px(0), py(1.5f)), 250);
}

TEST_F(SceneRenderTest, SortingLayerThenOrderThenLowerOnScreenDecideWhatShows) {
  set_sorting_layers({"Back", "Default", "Front"});
  struct Case {
    const char* what;
    const char* red_layer;
    int red_order;
    float red_y;
    const char* green_layer;
    int green_order;
    float green_y;
    bool red_shows;
  };
  const Case cases[] = {
      {"higher order in front", "Default", 1, 0, "Default", 0, 0, true},
      {"higher order in front (swapped)", "Default", 0, 0, "Default", 1, 0, false},
      {"layer beats order", "Front", -5, 0, "Back", 10, 0, true},
      {"unknown layer sorts as Default", "Nope", 0, 0, "Front", 0, 0, false},
      {"same order: lower on screen in front", "Default", 0, -0.2f, "Default", 0, 0, true},
      {"same order: higher on screen behind", "Default", 0, 0.2f, "Default", 0, 0, false},
  };
  camera();
  SpriteRenderer& red = sprite("Red", solid(64, 64, {1, 0, 0, 1}), {});
  SpriteRenderer& green = sprite("Green", solid(64, 64, {0, 1, 0, 1}), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    red.sorting_layer = c.red_layer;
    red.sorting_order = c.red_order;
    red.transform().set_position({0, c.red_y});
    green.sorting_layer = c.green_layer;
    green.sorting_order = c.green_order;
    green.transform().set_position({0, c.green_y});
    Pixels p = frame();
    int x = px(0), y = py(0);
    EXPECT_EQ(p.r(x, y) > 200, c.red_shows);
    EXPECT_EQ(p.g(x, y) > 200, !c.red_shows);
  }
}

// Small textures share atlas pages; each sprite must still show its own texels only, right
// up to its edges, magnified, turned or flipped.
TEST_F(SceneRenderTest, SmallTexturesSharingAPageShowOnlyTheirOwnTexels) {
  camera();
  const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  std::vector<SpriteRenderer*> rs;
  for (int i = 0; i < 4; ++i) {
    // 4 x 4 texels of the colour, with a white texel at the top-left corner.
    TextureRef t = solid(4, 4, colours[i]);
    std::vector<std::uint8_t> px = t->pixels();
    px[0] = px[1] = px[2] = 255;
    SpriteRenderer& r = sprite("Tile", std::make_shared<Texture>(4, 4, px), {-3.0f + 2.0f * i, 0});
    r.game_object().transform().set_local_scale({8, 8, 1});  // 4 texels over 32 px: 8 px each
    rs.push_back(&r);
  }
  rs[1]->game_object().transform().set_euler_angles({0, 0, 90});  // white corner to the bottom-left
  rs[2]->flip_x = true;                                           // white corner to the top-right
  Pixels p = frame();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    int cx = px(-3.0f + 2.0f * i), cy = py(0);
    Color c = colours[i];
    int foreign = 0;
    for (int y = cy - 15; y < cy + 15; ++y)
      for (int x = cx - 15; x < cx + 15; ++x) {
        bool white = p.r(x, y) > 200 && p.g(x, y) > 200 && p.b(x, y) > 200;
        bool own = std::abs(p.r(x, y) - c.r * 255) < 8 && std::abs(p.g(x, y) - c.g * 255) < 8 &&
                   std::abs(p.b(x, y) - c.b * 255) < 8;
        if (!white && !own) ++foreign;
      }
    EXPECT_EQ(foreign, 0);
    Vec2 corner = i == 1 ? Vec2{-12, 12} : i == 2 ? Vec2{12, -12} : Vec2{-12, -12};
    EXPECT_GT(p.luma(cx + static_cast<int>(corner.x), cy + static_cast<int>(corner.y)), 200);
    EXPECT_LT(p.luma(cx - static_cast<int>(corner.x), cy - static_cast<int>(corner.y)), 200);
  }
}

TEST_F(SceneRenderTest, SpritesOutsideEveryCameraCostNoDrawCall) {
  camera();
  sprite("Seen", solid(32, 32, Color::white()), {0, 0});
  sprite("Edge", solid(64, 32, Color::white()), {5.5f, 0});  // reaches into the view by half a unit
  sprite("Far", solid(32, 32, Color::white()), {40, 0});
  sprite("Below", solid(32, 32, Color::white()), {0, -4});
  frame();
  EXPECT_EQ(renderer->stats().sprites_drawn, 2);
  EXPECT_EQ(renderer->stats().sprites_culled, 2);
  // The camera moves on: the far one is drawn and the rest is culled.
  scene->find("Main Camera")->transform().set_position({40, 0});
  frame();
  EXPECT_EQ(renderer->stats().sprites_drawn, 1);
  EXPECT_EQ(renderer->stats().sprites_culled, 3);
}

TEST_F(SceneRenderTest, FlipsMirrorAboutThePivotAndColourClamps) {
  // Left half red, right half green; pivot at the left edge.
  std::vector<std::uint8_t> pixels(64 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* q = &pixels[(static_cast<std::size_t>(y) * 64 + x) * 4];
      q[0] = x < 32 ? 200 : 0;
      q[1] = x < 32 ? 0 : 200;
      q[2] = 0;
      q[3] = 255;
    }
  camera();
  SpriteRenderer& s = sprite("Half", std::make_shared<Texture>(64, 32, pixels), {0, 0}, {0, 0.5f});
  struct Case {
    const char* what;
    bool flip;
    float scale_x;
    float red_x, green_x;  // world x of a red and of a green spot
  };
  const Case cases[] = {
      {"plain", false, 1, 0.5f, 1.5f},
      {"flip_x", true, 1, -0.5f, -1.5f},
      {"negative scale", false, -1, -0.5f, -1.5f},
      {"both cancel", true, -1, 0.5f, 1.5f},
      {"scale 2", false, 2, 1.0f, 3.0f},
  };
  s.color = {2, 2, 2, 1};  // over 1: clamps, never brightens past the sprite
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.flip_x = c.flip;
    s.transform().set_local_scale({c.scale_x, 1, 1});
    Pixels p = frame();
    EXPECT_NEAR(p.r(px(c.red_x), py(0)), 200, 2);
    EXPECT_EQ(p.g(px(c.red_x), py(0)), 0);
    EXPECT_NEAR(p.g(px(c.green_x), py(0)), 200, 2);
    EXPECT_EQ(p.r(px(c.green_x), py(0)), 0);
  }
  // A quarter turn about the pivot stands the sprite up: red below green.
  s.flip_x = false;
  s.transform().set_local_scale({1, 1, 1});
  s.transform().set_euler_angles({0, 0, 90});
  Pixels p = frame();
  EXPECT_GT(p.r(px(0), py(0.5f)), 150);
  EXPECT_GT(p.g(px(0), py(1.5f)), 150);
  EXPECT_EQ(p.luma(px(1.5f), py(0)), 0);
}

TEST_F(SceneRenderTest, PostProcessingFollowsTheVolumeComponent) {
  Camera& cam = camera();
  backdrop({0.8f, 0.8f, 0.8f, 1});
  PostProcessVolume& vol = cam.game_object().add_component<PostProcessVolume>();
  vol.vignette_intensity = 0.9f;
  vol.grain = false;
  vol.grading = false;
  Pixels on = frame();
  EXPECT_TRUE(renderer->stats().post);
  EXPECT_LT(on.luma(2, 2) + 40, on.luma(kW / 2, kH / 2));  // dark corners
  vol.set_enabled(false);                                  // the game's "PFx" switch
  Pixels off = frame();
  EXPECT_FALSE(renderer->stats().post);
  EXPECT_NEAR(off.luma(2, 2), off.luma(kW / 2, kH / 2), 2);
}

TEST_F(SceneRenderTest, CameraRendersIntoItsTargetAndWaterShowsIt) {
  camera();
  // A second camera far away films a red square into a render texture.
  TextureRef target = Texture::render_target(64, 36, "Reflection");
  Camera& filmer = camera({50, 0}, "Reflection Camera");
  filmer.target_texture = target;
  filmer.orthographic_size = 0.5f;  // close up: the square fills its picture
  sprite("Filmed", solid(64, 64, {1, 0, 0, 1}), {50, 0});
  auto water = std::make_shared<Material>();
  water->effect = MaterialEffect::Water;
  water->name = "Water";
  water->set_texture("_RenderTex", target);
  water->set_color("_Color", {1, 1, 1, 1});
  water->set_float("_TurbulencesStrength", 0.1f);
  water->set_float("_NoisePower", 0.01f);
  SpriteRenderer& pool = sprite("Pool", solid(96, 64, Color::white()), {0, 0});
  pool.material = water;
  Pixels p = frame();
  EXPECT_EQ(renderer->stats().cameras, 2);
  EXPECT_GT(p.r(px(0), py(0)), 200);
  EXPECT_LT(p.g(px(0), py(0)), 40);
  EXPECT_EQ(p.luma(px(3), py(0)), 0);  // the pool ends at 1.5 units
  // A water material without its texture logs once and draws the plain sprite.
  water->set_texture("_RenderTex", nullptr);
  p = frame();
  EXPECT_GT(p.g(px(0), py(0)), 200);
}

TEST_F(SceneRenderTest, FadeDrawsOnTopOnlyWhenTheEngineHasOne) {
  camera();
  backdrop({0, 0, 1, 1});
  frame();
  EXPECT_EQ(engine.find_owned_service<SceneFade>(), nullptr);  // drawing made none
  EXPECT_FALSE(renderer->stats().fade);
  engine.register_scene("Next", [](Scene&) {});
  fade_to_scene("Next", {1, 0, 0, 1}, 1);
  for (int i = 0; i < 30; ++i) frame();  // half way out
  Pixels p = frame();
  EXPECT_TRUE(renderer->stats().fade);
  EXPECT_GT(p.r(10, 10), 90);
  EXPECT_GT(p.b(10, 10), 90);
}

TEST_F(SceneRenderTest, CameraMapsWorldAndScreenBothWays) {
  Camera& cam = camera({2, 1});
  struct Case {
    float roll;
    Vec3 world;
    Vec2 screen;
  };
  const Case cases[] = {
      {0, {2, 1}, {160, 90}},
      {0, {3, 1}, {192, 90}},
      {0, {2, 2}, {160, 58}},
      {90, {2, 2}, {192, 90}},  // camera turned left: what is above it shows on the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    cam.transform().set_euler_angles({0, 0, c.roll});
    Vec2 sp = cam.world_to_screen(c.world);
    EXPECT_NEAR(sp.x, c.screen.x, 1e-3);
    EXPECT_NEAR(sp.y, c.screen.y, 1e-3);
    Vec3 back = cam.screen_to_world(c.screen);
    EXPECT_NEAR(back.x, c.world.x, 1e-4);
    EXPECT_NEAR(back.y, c.world.y, 1e-4);
  }
  EXPECT_NEAR(cam.aspect(), 16.0f / 9.0f, 1e-5);
  // The main camera is the screen camera with the lowest depth; one filming a texture is not.
  Camera& filmer = camera({}, "Filmer");
  filmer.target_texture = Texture::render_target(8, 8);
  filmer.depth = -5;
  Camera& second = camera({}, "Second");
  second.depth = 3;
  EXPECT_EQ(Camera::main(), &cam);
}

TEST_F(SceneRenderTest, DebugOverlayOnF3OutlinesColliders) {
  camera();
  GameObject& box = scene->create_object("Box");
  box.add_component<BoxCollider2D>().set_size({2, 2});
  Pixels off = frame();
  EXPECT_FALSE(renderer->debug_overlay());
  EXPECT_EQ(off.luma(px(1), py(0)), 0);
  engine.input().push_key(Key::F3, true);
  Pixels on = frame();
  engine.input().push_key(Key::F3, false);
  EXPECT_TRUE(renderer->debug_overlay());
  EXPECT_GT(on.luma(px(1), py(0)) + on.luma(px(1) - 1, py(0)), 40);  // the box's right edge
  EXPECT_EQ(on.luma(px(0), py(0)), 0);                               // its inside stays clear
  EXPECT_GT(on.luma(12, 14), 0);                                     // the text line
}

// Something with fields of its own, like the game's player controller.
enum class Stance { Move, Death, Attack };
class PlayerLike : public Component {
  TW_COMPONENT(PlayerLike)
 public:
  int lives = 3;
  float speed = 2.5f;
  Stance stance = Stance::Move;
  Ref<GameObject> weapon;
  void fields(Fields& f) override {
    f.add("lives", lives);
    f.add("speed", speed);
    f.add("stance", stance, {"Move", "Death", "Attack"});
    f.add("weapon", weapon);
    f.op("GetHit", [this] { --lives; });
  }
};

TEST_F(SceneRenderTest, DebugOverlayInspectsTheObjectClickedOrTabbedTo) {
  camera();
  sprite("Ground", solid(256, 160, {0.2f, 0.4f, 0.2f, 1}), {0, 0});  // under everything
  SpriteRenderer& body = sprite("Player", solid(16, 24, Color::white()), {1, 0});
  body.sorting_order = 1;
  GameObject& player = body.game_object();
  player.tag = "Player";
  PlayerLike& ctl = player.add_component<PlayerLike>();
  GameObject& axe = scene->create_object("axe", &player);
  ctl.weapon = &axe;
  sprite("Tree", solid(32, 32, {0, 0.5f, 0, 1}), {-2, 1});
  sprite("Far tree", solid(32, 32, {0, 0.5f, 0, 1}), {40, 0});  // outside the view
  GameObject& canvas = scene->create_object("Canvas");
  canvas.add_component<Canvas>();
  scene->create_object("Label", &canvas).add_component<Text>().text = "HUD";
  auto click = [&](Vec2 world) {
    engine.input().push_mouse_move({kW / 2 + world.x * kPpu, kH / 2 - world.y * kPpu});
    engine.input().push_mouse_button(true);
    frame();
    engine.input().push_mouse_button(false);
    frame();
  };
  auto press = [&](Key k) {
    engine.input().push_key(k, true);
    frame();
    engine.input().push_key(k, false);
    frame();
  };
  auto has = [&](const std::string& line) {
    std::vector<std::string> l = renderer->debug_lines(scene);
    return std::find(l.begin(), l.end(), line) != l.end();
  };

  click({1, 0});  // the overlay is off: no selection
  EXPECT_EQ(renderer->selected(), nullptr);
  press(Key::F3);
  ASSERT_TRUE(renderer->debug_overlay());
  EXPECT_EQ(renderer->debug_lines(scene).size(), 1u);  // just the frame line
  // On the player, which stands on the ground: the sprite whose centre is nearest wins.
  click({1.1f, 0.2f});
  ASSERT_EQ(renderer->selected(), &player);
  std::vector<std::string> l = renderer->debug_lines(scene);
  EXPECT_NE(l.front().find("objects"), std::string::npos);
  const std::vector<std::string> expected = {"Player  tag Player  at (1, 0)",
                                             "SpriteRenderer",
                                             "  sorting_order = 1",
                                             "PlayerLike",
                                             "  lives = 3",
                                             "  speed = 2.5",
                                             "  stance = Move",
                                             "  weapon = axe"};
  std::vector<std::string> rest(l.begin() + 1, l.end());
  for (const std::string& e : expected)
    EXPECT_NE(std::find(rest.begin(), rest.end(), e), rest.end()) << "missing: " << e;
  // Component headings come in the object's order, each field under its own component.
  auto at = [&](const std::string& e) { return std::find(rest.begin(), rest.end(), e) - rest.begin(); };
  EXPECT_LT(at("SpriteRenderer"), at("  sorting_order = 1"));
  EXPECT_LT(at("  sorting_order = 1"), at("PlayerLike"));
  EXPECT_LT(at("PlayerLike"), at("  lives = 3"));
  EXPECT_FALSE(has("GetHit"));  // operations are not fields
  // The lines are read afresh: a changed field and a disabled component show.
  ctl.lives = 2;
  ctl.set_enabled(false);
  frame();
  EXPECT_TRUE(has("  lives = 2"));
  EXPECT_TRUE(has("PlayerLike (disabled)"));
  // Off every sprite: nothing selected.
  click({4.9f, 2.7f});
  EXPECT_EQ(renderer->selected(), nullptr);
  EXPECT_EQ(renderer->debug_lines(scene).size(), 1u);

  // Tab walks outwards from the camera's centre, skipping what the view does not hold and the
  // UI, and wraps round.
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) {
    press(Key::Tab);
    order.push_back(renderer->selected() ? renderer->selected()->name : "none");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Main Camera", "Ground", "Player", "axe", "Tree", "Main Camera"}));
  // A destroyed selection reads as none.
  renderer->select(&player);
  scene->destroy(player);
  EXPECT_EQ(renderer->selected(), nullptr);
  frame();
  EXPECT_EQ(renderer->debug_lines(scene).size(), 1u);
}

// The test scene of the screenshots: lit sprites, a cone and pools of light, post, UI.
void build_picture(Scene& s) {
  set_sorting_layers({"Ground", "Default", "UI"});
  GameObject& cam_go = s.create_object("Main Camera");
  Camera& cam = cam_go.add_component<Camera>();
  cam.orthographic_size = kH / (2 * kPpu);
  cam.background = {0.02f, 0.02f, 0.04f, 1};
  PostProcessVolume& vol = cam_go.add_component<PostProcessVolume>();
  vol.grain = false;  // moving grain would differ between two frames
  auto add = [&](const char* name, TextureRef t, Vec2 pos, const char* layer, int order) -> SpriteRenderer& {
    GameObject& g = s.create_object(name);
    g.transform().set_position(pos);
    SpriteRenderer& r = g.add_component<SpriteRenderer>();
    r.sprite = make_sprite(std::move(t), name, {0.5f, 0.5f}, kPpu);
    r.sorting_layer = layer;
    r.sorting_order = order;
    return r;
  };
  // Ground: a checker of two greens.
  std::vector<std::uint8_t> ground(static_cast<std::size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* q = &ground[(static_cast<std::size_t>(y) * kW + x) * 4];
      bool odd = ((x / 16) + (y / 16)) % 2;
      q[0] = odd ? 40 : 60;
      q[1] = odd ? 110 : 140;
      q[2] = odd ? 50 : 70;
      q[3] = 255;
    }
  add("Ground", std::make_shared<Texture>(kW, kH, ground), {0, 0}, "Ground", 0);
  // Trees: round dark shapes.
  std::vector<std::uint8_t> tree(32 * 32 * 4, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = x - 16, dy = y - 16;
      if (dx * dx + dy * dy > 225) continue;
      std::uint8_t* q = &tree[(static_cast<std::size_t>(y) * 32 + x) * 4];
      q[0] = 30;
      q[1] = static_cast<std::uint8_t>(80 + (x * 3) % 40);
      q[2] = 40;
      q[3] = 255;
    }
  auto tree_tex = std::make_shared<Texture>(32, 32, tree);
  const Vec2 trees[] = {{-3.5f, 1.2f}, {-2.2f, -1.4f}, {1.9f, 1.1f}, {3.4f, -1.0f}, {0.8f, -2.0f}, {-0.6f, 2.0f}};
  for (Vec2 t : trees) add("Tree", tree_tex, t, "Default", 0).transform().set_local_scale({1.4f, 1.4f, 1});
  add("Player", solid(16, 24, {0.9f, 0.8f, 0.6f, 1}), {0, 0}, "Default", 1);
  SpriteRenderer& glow = add("Totem glow", solid(12, 20, {0.6f, 0.9f, 1, 1}), {2.6f, 0.2f}, "Default", 2);
  glow.lit = false;
  // Lights: dim moonlight, the player's torch cone, a pool at the totem.
  GameObject& moon = s.create_object("Moon");
  Light2D& ml = moon.add_component<Light2D>();
  ml.light_type = LightType::Global;
  ml.color = {0.5f, 0.55f, 0.8f, 1};
  ml.intensity = 0.12f;
  GameObject& torch = s.create_object("Torch");
  torch.transform().set_euler_angles({0, 0, -60});
  Light2D& tl = torch.add_component<Light2D>();
  tl.color = {1, 0.9f, 0.7f, 1};
  tl.point_light_inner_radius = 0.5f;
  tl.point_light_outer_radius = 3.5f;
  tl.point_light_inner_angle = 30;
  tl.point_light_outer_angle = 55;
  GameObject& pool = s.create_object("Pool");
  pool.transform().set_position({2.6f, 0.2f});
  Light2D& pl = pool.add_component<Light2D>();
  pl.color = {0.5f, 0.8f, 1, 1};
  pl.point_light_inner_radius = 0.2f;
  pl.point_light_outer_radius = 1.5f;
  // UI: a label and a half-filled radial bar.
  GameObject& canvas = s.create_object("Canvas");
  Canvas& cv = canvas.add_component<Canvas>();
  cv.reference_resolution = {static_cast<float>(kW), static_cast<float>(kH)};
  GameObject& label = s.create_object("Label", &canvas);
  RectTransform& lr = label.add_component<RectTransform>();
  lr.anchor_min = {0, 1};
  lr.anchor_max = {1, 1};
  lr.pivot = {0.5f, 1};
  lr.size_delta = {-16, 24};
  lr.anchored_position = {0, -6};
  Text& text = label.add_component<Text>();
  text.text = "Night <b>1</b>  <color=#ffcc66>totems 2/5</color>";
  text.font_size = 14;
  text.alignment = TextAlign::UpperLeft;
  GameObject& bar = s.create_object("Bar", &canvas);
  RectTransform& br = bar.add_component<RectTransform>();
  br.anchor_min = br.anchor_max = {1, 0};
  br.pivot = {1, 0};
  br.anchored_position = {-10, 10};
  br.size_delta = {36, 36};
  Image& img = bar.add_component<Image>();
  img.color = {0.9f, 0.3f, 0.2f, 0.9f};
  img.fill_method = FillMethod::Radial360;
  img.fill_amount = 0.6f;
}

bool load_png(const std::string& path, Pixels& out) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return false;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return false;
  out.w = c->w;
  out.h = c->h;
  out.rgba.resize(static_cast<std::size_t>(c->w) * c->h * 4);
  for (int y = 0; y < c->h; ++y)
    std::memcpy(&out.rgba[static_cast<std::size_t>(y) * c->w * 4], static_cast<std::uint8_t*>(c->pixels) + y * c->pitch,
                static_cast<std::size_t>(c->w) * 4);
  SDL_FreeSurface(c);
  return true;
}

// A window needs a display: Xvfb or a desktop. SDL's dummy driver (the test default) has none.
bool use_display() {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) return false;
  setenv("SDL_VIDEODRIVER", "x11", 1);
  return true;
}

TEST(ScreenshotTest, WindowAndHeadlessShowTheSamePicture) {
  log_set_echo(false);
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tw_render_shots_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string headless = (dir / "headless.png").string(), windowed = (dir / "window.png").string();
  {
    std::unique_ptr<Renderer> r = SceneRenderTest::make_renderer(false);
    ASSERT_TRUE(r);
    Engine e;
    build_picture(e.load_empty("Picture"));
    e.add_service(r.get());
    e.run_frames(2);
    e.remove_service(r.get());
    ASSERT_TRUE(r->save_screenshot(headless));
    // TW_RENDER_SHOT=path keeps a copy of the picture (docs/render_test_scene.png).
    if (const char* keep = std::getenv("TW_RENDER_SHOT")) {
      ASSERT_TRUE(r->save_screenshot(keep));
    }
  }
  Pixels a;
  ASSERT_TRUE(load_png(headless, a));
  EXPECT_EQ(a.w, kW);
  EXPECT_EQ(a.h, kH);
  // The torch lights the tree in its cone; the far corner stays in moonlight.
  EXPECT_GT(a.luma(px(1.3f), py(0.75f)), 4 * a.luma(px(-4.5f), py(-2.5f)) + 10);
  set_sorting_layers({"Default"});

  std::string old_driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  if (!use_display()) GTEST_SKIP() << "no display (run under xvfb-run -a for the window half)";
  {
    std::unique_ptr<Renderer> r = SceneRenderTest::make_renderer(true);
    if (!r) {
      setenv("SDL_VIDEODRIVER", old_driver.c_str(), 1);
      GTEST_SKIP() << "no window could be opened";
    }
    Engine e;
    build_picture(e.load_empty("Picture"));
    e.add_service(r.get());
    e.run_frames(2);
    e.remove_service(r.get());
    ASSERT_TRUE(r->save_screenshot(windowed));
  }
  setenv("SDL_VIDEODRIVER", old_driver.c_str(), 1);
  set_sorting_layers({"Default"});
  Pixels b;
  ASSERT_TRUE(load_png(windowed, b));
  ASSERT_EQ(b.w, a.w);
  ASSERT_EQ(b.h, a.h);
  // Loosely: the two renderers filter and round differently, the picture is the same.
  double sum = 0;
  int far_off = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      int d = std::abs(a.luma(x, y) - b.luma(x, y));
      sum += d;
      if (d > 40) ++far_off;
    }
  EXPECT_LT(sum / (a.w * a.h), 4.0);
  EXPECT_LT(far_off, a.w * a.h / 100);
}

// Full screen and back gives the window its picture back; on a bare X server (Xvfb, no window
// manager) the window kept the screen's size and the picture stayed cropped.
TEST(LetterboxTest, FullScreenAndBackRestoresTheWindowsPicture) {
  log_set_echo(false);
  std::string old_driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  if (!use_display()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
  std::unique_ptr<Renderer> r = SceneRenderTest::make_renderer(true);
  if (!r) {
    setenv("SDL_VIDEODRIVER", old_driver.c_str(), 1);
    GTEST_SKIP() << "no window could be opened";
  }
  auto settle = [] {
    for (int i = 0; i < 50; ++i) {
      SDL_PumpEvents();
      SDL_Delay(10);
    }
  };
  Engine e;
  Scene& s = e.load_empty("Box");
  s.create_object("Camera").add_component<Camera>().orthographic_size = kH / (2 * kPpu);
  auto size = [&] {
    r->capture_next_frame();
    r->draw(&s);
    Pixels p;
    EXPECT_TRUE(r->read_frame(p.rgba, p.w, p.h));
    return std::pair<int, int>{p.w, p.h};
  };
  settle();
  const auto before = size();
  r->set_fullscreen(true);
  settle();
  EXPECT_TRUE(r->fullscreen());
  r->set_fullscreen(false);
  settle();
  EXPECT_FALSE(r->fullscreen());
  EXPECT_EQ(size(), before);
  setenv("SDL_VIDEODRIVER", old_driver.c_str(), 1);
}

TEST(LetterboxTest, WindowOfAnotherShapeKeepsTheAspect) {
  log_set_echo(false);
  std::string old_driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  use_display();  // else SDL's dummy driver, which has windows without a screen
  std::unique_ptr<Renderer> r = SceneRenderTest::make_renderer(true);
  if (!r) {
    setenv("SDL_VIDEODRIVER", old_driver.c_str(), 1);
    GTEST_SKIP() << "no window could be opened";
  }
  Engine e;
  Scene& s = e.load_empty("Box");
  GameObject& cam = s.create_object("Camera");
  cam.add_component<Camera>().orthographic_size = kH / (2 * kPpu);
  GameObject& sq = s.create_object("Square");
  sq.add_component<SpriteRenderer>().sprite = make_sprite(solid(32, 32, Color::white()), "sq", {0.5f, 0.5f}, kPpu);
  r->set_window_size(400, 400);
  for (int i = 0; i < 50; ++i) {  // window managers apply sizes a little later
    SDL_PumpEvents();
    SDL_Delay(10);
  }
  e.add_service(r.get());
  e.run_frames(1);
  e.remove_service(r.get());
  r->capture_next_frame();
  r->draw(&s);
  Pixels p;
  ASSERT_TRUE(r->read_frame(p.rgba, p.w, p.h));
  setenv("SDL_VIDEODRIVER", old_driver.c_str(), 1);
  if (p.w == kW && p.h == kH) GTEST_SKIP() << "the window kept its size";
  // The picture is as wide as the window and 16:9.
  EXPECT_NEAR(static_cast<double>(p.w) / p.h, 16.0 / 9.0, 0.02);
  // The square stays square.
  int x0 = p.w, x1 = -1, y0 = p.h, y1 = -1;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.luma(x, y) > 128) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, x0);
  EXPECT_NEAR(x1 - x0, y1 - y0, 2);
  EXPECT_NEAR((x0 + x1) / 2.0, p.w / 2.0, 2);
  // The middle of the window is the middle of the picture; the bars lie outside it.
  int ww = 0, wh = 0;
  SDL_Window* win = SDL_GetWindowFromID(1);
  if (win) SDL_GetWindowSize(win, &ww, &wh);
  if (ww > 0) {
    Vec2 mid = r->window_to_logical({ww / 2.0f, wh / 2.0f});
    EXPECT_NEAR(mid.x, kW / 2.0f, 1);
    EXPECT_NEAR(mid.y, kH / 2.0f, 1);
    EXPECT_LT(r->window_to_logical({ww / 2.0f, 2}).y, 0);
  }
}

}  // namespace
