// On-screen controls through the real frame: pointer events from the input, layout against
// the logical screen, and fills and labels read back from an off-screen renderer.
#include "platform/render/ui.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"

using namespace tw;

namespace {

constexpr int kW = 320, kH = 180;

class UiTest : public ::testing::Test {
 public:
  std::unique_ptr<Renderer> renderer;  // before the engine: the engine goes first
  Engine engine;
  Scene* scene = nullptr;
  GameObject* canvas = nullptr;

  void SetUp() override {
    log_set_echo(false);
    set_screen_size({kW, kH});
    scene = &engine.load_empty("Ui");
    canvas = &scene->create_object("Canvas");
    canvas->add_component<Canvas>().reference_resolution = {kW, kH};
  }
  void TearDown() override {
    if (renderer) engine.remove_service(renderer.get());
    set_screen_size({1280, 720});
  }

  void with_renderer() {
    RendererDef d;
    d.logical_w = kW;
    d.logical_h = kH;
    d.window = false;
    renderer = Renderer::create(d);
    ASSERT_TRUE(renderer);
    engine.add_service(renderer.get());
  }

  // An element with its top-left corner at (x, y) screen px.
  GameObject& element(const std::string& name, float x, float y, float w, float h, GameObject* parent = nullptr) {
    GameObject& g = scene->create_object(name, parent ? parent : canvas);
    RectTransform& r = g.add_component<RectTransform>();
    r.anchor_min = r.anchor_max = {0, 1};
    r.pivot = {0, 1};
    r.anchored_position = {x, -y};
    r.size_delta = {w, h};
    return g;
  }

  Button& button(const std::string& name, float x, float y, int& clicks) {
    GameObject& g = element(name, x, y, 60, 40);
    g.add_component<Image>();
    Button& b = g.add_component<Button>();
    b.add_listener([&clicks] { ++clicks; });
    return b;
  }

  void frame() { engine.frame(1.0 / 60.0); }
  void touch(int id, Vec2 p, TouchPhase ph) {
    engine.input().push_touch(id, p, ph);
    frame();
  }
  void mouse(Vec2 p, bool down) {
    engine.input().push_mouse_move(p);
    engine.input().push_mouse_button(down);
    frame();
  }
};

TEST_F(UiTest, LayoutFollowsAnchorsPivotsAndTheLogicalScreen) {
  GameObject& stretched = scene->create_object("Stretched", canvas);
  RectTransform& s = stretched.add_component<RectTransform>();
  s.anchor_min = {0.1f, 0.2f};
  s.anchor_max = {0.9f, 0.8f};
  s.size_delta = {-10, 0};
  GameObject& corner = scene->create_object("Corner", &stretched);
  RectTransform& c = corner.add_component<RectTransform>();
  c.anchor_min = c.anchor_max = {1, 0};  // bottom right of the parent
  c.pivot = {1, 0};
  c.anchored_position = {-4, 6};
  c.size_delta = {20, 10};
  Rect a = s.screen_rect();
  EXPECT_NEAR(a.x, 37, 0.01);  // 0.1 * 320 + 5
  EXPECT_NEAR(a.w, 246, 0.01);
  EXPECT_NEAR(a.y, 36, 0.01);  // 180 - 0.8 * 180
  EXPECT_NEAR(a.h, 108, 0.01);
  Rect b = c.screen_rect();
  EXPECT_NEAR(b.x + b.w, a.x + a.w - 4, 0.01);
  EXPECT_NEAR(b.y + b.h, a.y + a.h - 6, 0.01);
  EXPECT_NEAR(b.w, 20, 0.01);
  // Half the logical resolution: the same layout at half the size.
  set_screen_size({kW / 2.0f, kH / 2.0f});
  Rect h = c.screen_rect();
  EXPECT_NEAR(h.x, b.x / 2, 0.01);
  EXPECT_NEAR(h.w, 10, 0.01);
  EXPECT_NEAR(ui::scale_of(corner), 0.5f, 1e-4);
}

TEST_F(UiTest, WorldSpaceCanvasFollowsItsRenderCamera) {
  GameObject& cam_go = scene->create_object("Camera");
  Camera& cam = cam_go.add_component<Camera>();
  cam.orthographic_size = kH / 64.0f;  // 32 px per unit
  GameObject& wc = scene->create_object("World canvas");
  wc.transform().set_position({2, 0});
  wc.transform().set_local_scale({0.01f, 0.01f, 1});  // 100 canvas units per world unit
  Canvas& c = wc.add_component<Canvas>();
  c.mode = Canvas::Mode::WorldSpace;
  c.render_camera = &cam;
  wc.add_component<RectTransform>().size_delta = {100, 100};
  GameObject& b = scene->create_object("Attack", &wc);
  int clicks = 0;
  b.add_component<Button>().add_listener([&] { ++clicks; });
  Rect r;
  ASSERT_TRUE(ui::screen_rect_of(b, r));
  EXPECT_NEAR(r.x, 160 + 64 - 16, 0.01);
  EXPECT_NEAR(r.y, 90 - 16, 0.01);
  EXPECT_NEAR(r.w, 32, 0.01);
  touch(1, {224, 90}, TouchPhase::Began);
  touch(1, {224, 90}, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
  // The camera walks on; the button stays where it is in the world.
  cam_go.transform().set_position({2, 0});
  touch(1, {224, 90}, TouchPhase::Began);
  touch(1, {224, 90}, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
  touch(1, {160, 90}, TouchPhase::Began);
  touch(1, {160, 90}, TouchPhase::Ended);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, PressAndReleaseOnAButtonClicksItAndNothingElse) {
  int a = 0, b = 0;
  Button& ba = button("A", 20, 20, a);
  button("B", 200, 20, b);
  struct Case {
    const char* what;
    Vec2 down, up;
    bool interactable;
    int a_clicks;
  };
  const Case cases[] = {
      {"tap on A", {40, 40}, {40, 40}, true, 1},
      {"tap outside both", {150, 150}, {150, 150}, true, 0},
      {"dragged off before release", {40, 40}, {150, 40}, true, 0},
      {"slid on from outside", {150, 40}, {40, 40}, true, 0},
      {"not interactable", {40, 40}, {40, 40}, false, 0},
  };
  for (const Case& c : cases) {
    for (bool by_mouse : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (by_mouse ? " (mouse)" : " (touch)"));
      a = b = 0;
      ba.interactable = c.interactable;
      if (by_mouse) {
        mouse(c.down, true);
        mouse(c.up, true);
        mouse(c.up, false);
      } else {
        touch(3, c.down, TouchPhase::Began);
        touch(3, c.up, TouchPhase::Moved);
        touch(3, c.up, TouchPhase::Ended);
      }
      EXPECT_EQ(a, c.a_clicks);
      EXPECT_EQ(b, 0);
      EXPECT_FALSE(ba.pressed());
    }
  }
  // The console's click goes through the field list's operation, like a tap.
  ba.interactable = true;
  a = 0;
  struct Op : FieldVisitor {
    std::function<void()> click;
    void visit(const char*, const FieldRef&) override {}
    void visit_op(const char* n, const std::function<void()>& op) override {
      if (std::string(n) == "click") click = op;
    }
  } op;
  Fields f(op);
  ba.fields(f);
  ASSERT_TRUE(op.click);
  op.click();
  EXPECT_EQ(a, 1);
}

TEST_F(UiTest, ButtonHeldByOneTouchWhileAnotherSteersTheJoystick) {
  int clicks = 0;
  Button& sprint = button("Sprint", 240, 120, clicks);
  GameObject& area = element("Stick area", 0, 60, 160, 120);
  Joystick& stick = area.add_component<Joystick>();
  stick.radius_px = 40;
  frame();
  touch(1, {260, 140}, TouchPhase::Began);  // the thumb on the button
  EXPECT_TRUE(sprint.pressed());
  touch(2, {60, 120}, TouchPhase::Began);  // the other thumb lands in the stick's area
  EXPECT_TRUE(stick.active());
  EXPECT_EQ(stick.center_px(), (Vec2{60, 120}));
  EXPECT_FLOAT_EQ(stick.horizontal(), 0);
  touch(2, {80, 100}, TouchPhase::Moved);  // half right, half up
  EXPECT_NEAR(stick.horizontal(), 0.5f, 1e-4);
  EXPECT_NEAR(stick.vertical(), 0.5f, 1e-4);
  touch(2, {200, 120}, TouchPhase::Moved);  // far past the rim: full push
  EXPECT_NEAR(stick.horizontal(), 1, 1e-4);
  EXPECT_TRUE(sprint.pressed());
  EXPECT_EQ(clicks, 0);
  // Letting go of the stick leaves the button held; the button's release clicks it.
  touch(2, {200, 120}, TouchPhase::Ended);
  EXPECT_FALSE(stick.active());
  EXPECT_FLOAT_EQ(stick.horizontal(), 0);
  EXPECT_TRUE(sprint.pressed());
  touch(1, {260, 140}, TouchPhase::Ended);
  EXPECT_FALSE(sprint.pressed());
  EXPECT_EQ(clicks, 1);
  // A touch that lands outside the stick's area does not start it.
  touch(4, {300, 10}, TouchPhase::Began);
  EXPECT_FALSE(stick.active());
  touch(4, {300, 10}, TouchPhase::Ended);
  // An injected value wins over the finger.
  touch(5, {60, 120}, TouchPhase::Began);
  touch(5, {100, 120}, TouchPhase::Moved);
  engine.input().set_joystick_override(Vec2{-0.3f, 0.7f});
  EXPECT_FLOAT_EQ(stick.horizontal(), -0.3f);
  EXPECT_FLOAT_EQ(stick.vertical(), 0.7f);
  engine.input().set_joystick_override(std::nullopt);
  EXPECT_NEAR(stick.horizontal(), 1, 1e-4);
  // Losing focus lets go of everything (see FocusLossLetsGoOfHeldControlsWithoutClickingThem).
  touch(6, {260, 140}, TouchPhase::Began);
  engine.input().release_all();
  frame();
  EXPECT_FALSE(stick.active());
  EXPECT_FALSE(sprint.pressed());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, FocusLossLetsGoOfHeldControlsWithoutClickingThem) {
  int touch_clicks = 0, mouse_clicks = 0, toggles = 0;
  Button& held = button("Attack", 20, 20, touch_clicks);
  Button& clicked = button("Menu", 200, 20, mouse_clicks);
  GameObject& tg = element("Toggle", 20, 100, 60, 40);
  tg.add_component<Toggle>().add_listener([&](bool) { ++toggles; });
  GameObject& area = element("Stick area", 160, 100, 160, 80);
  Joystick& stick = area.add_component<Joystick>();
  frame();
  // Whatever else reads touches sees each one end in the frame focus goes.
  std::vector<TouchPhase> seen;
  auto phases = [&] {
    seen.clear();
    for (const Touch& t : engine.input().touches()) seen.push_back(t.phase);
  };
  engine.input().push_touch(1, {40, 40}, TouchPhase::Began);    // holds the button
  engine.input().push_touch(2, {40, 120}, TouchPhase::Began);   // holds the toggle
  engine.input().push_touch(3, {240, 140}, TouchPhase::Began);  // steers the stick
  engine.input().push_mouse_move({230, 40});
  engine.input().push_mouse_button(true);  // holds the other button
  frame();
  ASSERT_TRUE(held.pressed());
  ASSERT_TRUE(clicked.pressed());
  ASSERT_TRUE(stick.active());
  engine.input().release_all();
  frame();
  phases();
  EXPECT_EQ(seen, (std::vector<TouchPhase>(3, TouchPhase::Canceled)));
  EXPECT_TRUE(engine.input().mouse_button_up());
  EXPECT_TRUE(engine.input().mouse_button_canceled());
  EXPECT_EQ(touch_clicks, 0);
  EXPECT_EQ(mouse_clicks, 0);
  EXPECT_EQ(toggles, 0);
  EXPECT_FALSE(held.pressed());
  EXPECT_FALSE(clicked.pressed());
  EXPECT_FALSE(stick.active());
  frame();
  EXPECT_EQ(engine.input().touch_count(), 0);
  EXPECT_FALSE(engine.input().mouse_button_canceled());

  // A finger lifted just before focus goes still clicks: its lift came first.
  touch(1, {40, 40}, TouchPhase::Began);
  engine.input().push_touch(1, {40, 40}, TouchPhase::Ended);
  engine.input().release_all();
  frame();
  phases();
  EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Ended}));
  EXPECT_EQ(touch_clicks, 1);
  // A tap that lands and is taken away within one frame clicks nothing either.
  engine.input().push_touch(4, {40, 40}, TouchPhase::Began);
  engine.input().push_touch(4, {40, 40}, TouchPhase::Canceled);
  frame();
  EXPECT_TRUE(held.pressed());  // the landing shows for a frame, as a quick tap's does
  frame();
  phases();
  EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Canceled}));
  EXPECT_EQ(touch_clicks, 1);
  EXPECT_FALSE(held.pressed());
  // And a real release of the mouse still clicks.
  mouse({230, 40}, true);
  mouse({230, 40}, false);
  EXPECT_EQ(mouse_clicks, 1);
}

TEST_F(UiTest, PickFindsTheTopMostControlAndToggleFlips) {
  int clicks = 0;
  button("Under", 20, 20, clicks);
  button("Over", 50, 30, clicks);  // later sibling: drawn on top
  EXPECT_EQ(ui::pick(*scene, {60, 40})->name, "Over");
  EXPECT_EQ(ui::pick(*scene, {25, 25})->name, "Under");
  EXPECT_EQ(ui::pick(*scene, {300, 170}), nullptr);
  EXPECT_TRUE(ui::over_ui(*scene, {25, 25}));
  EXPECT_FALSE(ui::over_ui(*scene, {300, 170}));
  // A canvas with a higher sorting order lies on top of the first.
  GameObject& top = scene->create_object("Top canvas");
  top.add_component<Canvas>().sorting_order = 5;
  canvas->get_component<Canvas>()->reference_resolution = {kW, kH};
  top.get_component<Canvas>()->reference_resolution = {kW, kH};
  GameObject& t = element("Toggle", 0, 0, 100, 100, &top);
  Toggle& tg = t.add_component<Toggle>();
  GameObject& check = scene->create_object("Check", &t);
  tg.checkmark = &check;
  std::vector<bool> seen;
  tg.add_listener([&](bool v) { seen.push_back(v); });
  EXPECT_EQ(ui::pick(*scene, {25, 25})->name, "Toggle");
  frame();
  EXPECT_FALSE(check.active_self());  // off at start: the mark hides
  touch(1, {25, 25}, TouchPhase::Began);
  touch(1, {25, 25}, TouchPhase::Ended);
  EXPECT_TRUE(tg.is_on());
  EXPECT_TRUE(check.active_self());
  tg.set_is_on(true);  // no change: no call
  tg.set_is_on(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(clicks, 0);  // the toggle covered the button below
}

TEST_F(UiTest, RadialFillOfAQuarterColoursOneQuadrant) {
  with_renderer();
  GameObject& cam = scene->create_object("Camera");
  cam.add_component<Camera>();
  GameObject& g = element("Dial", 110, 40, 100, 100);
  Image& img = g.add_component<Image>();
  img.color = {1, 0, 0, 1};
  img.fill_method = FillMethod::Radial360;
  img.fill_amount = 0.25f;
  struct Case {
    bool clockwise;
    int origin;
    Vec2 lit;  // centre of the quadrant that shows, relative to the dial's centre
  };
  const Case cases[] = {
      {true, 0, {25, -25}},    // from 12 o'clock clockwise: top right
      {false, 0, {-25, -25}},  // counter-clockwise: top left
      {true, 1, {25, 25}},     // from 3 o'clock: bottom right
      {true, 2, {-25, 25}},    // from 6 o'clock: bottom left
  };
  const Vec2 centre{160, 90};
  const Vec2 quadrants[] = {{25, -25}, {-25, -25}, {25, 25}, {-25, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "clockwise " << c.clockwise << " origin " << c.origin);
    img.fill_clockwise = c.clockwise;
    img.fill_origin = c.origin;
    frame();
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->read_frame(px, w, h));
    auto red = [&](Vec2 p) { return px[(static_cast<std::size_t>(p.y) * w + static_cast<std::size_t>(p.x)) * 4]; };
    for (Vec2 q : quadrants) {
      bool lit = q == c.lit;
      EXPECT_EQ(red(centre + q) > 200, lit) << q.x << "," << q.y;
    }
  }
}

TEST_F(UiTest, ButtonLooksAndLabelsDrawInTheirRectangles) {
  with_renderer();
  scene->create_object("Camera").add_component<Camera>();
  int clicks = 0;
  Button& b = button("B", 20, 20, clicks);  // white image, 60 x 40
  GameObject& label = element("Label", 120, 20, 180, 60);
  Text& t = label.add_component<Text>();
  t.text = "Hello <b>night</b>, a long line that wraps";
  t.font_size = 16;
  t.alignment = TextAlign::UpperLeft;
  auto grab = [&] {
    frame();
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->read_frame(px, w, h));
    return px;
  };
  auto at = [](const std::vector<std::uint8_t>& px, int x, int y) {
    return px[(static_cast<std::size_t>(y) * kW + x) * 4];
  };
  std::vector<std::uint8_t> px = grab();
  EXPECT_EQ(at(px, 50, 40), 255);  // normal look: white
  int lit_in = 0, lit_out = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 100; x < kW; ++x) {
      bool in = x >= 120 && x < 300 && y >= 20 && y < 80;
      if (at(px, x, y) > 100) (in ? lit_in : lit_out)++;
    }
  EXPECT_GT(lit_in, 100);
  EXPECT_EQ(lit_out, 0);  // wrapped inside its rectangle
  touch(1, {50, 40}, TouchPhase::Began);
  EXPECT_NEAR(at(grab(), 50, 40), 191, 2);  // pressed look
  touch(1, {50, 40}, TouchPhase::Ended);
  b.interactable = false;
  EXPECT_NEAR(at(grab(), 50, 40), 64, 3);  // disabled: half grey at half alpha over black
}

}  // namespace
