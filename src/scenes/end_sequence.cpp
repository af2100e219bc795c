/*
 * Prepares the closing sequence: a row of lit pictures placed in the world, and a panel of credits
 * that scrolls up the screen. Both come from tables, so a picture or a credit line is added there
 * and the layout follows. ShowAfterDeath receives the pictures in table order, the delays, and the
 * titles as a template. One entry point fills an object the caller supplies; the other makes that
 * object, hangs it on the camera and leaves it inactive.
 */
#include "scenes/end_sequence.hpp"

#include <vector>

#include "content/assets.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "progression/end_sequence.hpp"

namespace {

using tw::Color;

struct Picture {
  const char* name;
  const char* sprite;
  float light;  // the intensity it fades up to
  Color lightColor;
};

// After the stab: the knife left in the ground, the house with its lit window, the forest at
// first light with its totems broken.
const Picture kPictures[] = {
    {"EndPicture1", "end_knife", 0.8f, Color{0.75f, 0.8f, 1.0f, 1}},
    {"EndPicture2", "end_home", 1.0f, Color{1.0f, 0.86f, 0.64f, 1}},
    {"EndPicture3", "end_dawn", 0.9f, Color{0.8f, 0.85f, 1.0f, 1}},
};
constexpr float kLightInner = 0.6f;
constexpr float kLightOuter = 2.8f;
const tw::Vec3 kShadowOffset{0.14f, -0.14f, 0};

struct Line {
  const char* text;
  float size;
  float gapBefore;  // canvas units above the line
  bool bold = false;
};

// Order here is order on screen. Each line adds its gap and 1.5 times its font size to the panel's
// height, so an edit also changes how far the titles have to scroll.
const Line kLines[] = {
    {"TOTEMWOOD", 60, 0, true},
    {"Four nights in the forest", 24, 8},
    {"Made with", 30, 110, true},
    {"SDL2, SDL2_ttf and SDL2_image", 24, 16},
    {"Box2D", 24, 6},
    {"OpenAL Soft", 24, 6},
    {"nlohmann/json", 24, 6},
    {"the DejaVu fonts", 24, 6},
    {"tested with GoogleTest,", 20, 18},
    {"measured with Google Benchmark", 20, 2},
    {"and the Boost Graph Library", 20, 2},
    {"Every picture and every sound", 20, 40},
    {"was made by the game's own code.", 20, 2},
    {"Thanks", 30, 110, true},
    {"to the people who write", 24, 16},
    {"and keep these libraries,", 24, 2},
    {"to Debian, GCC and CMake,", 24, 6},
    {"and to you, for walking", 24, 6},
    {"the forest to its end.", 24, 2},
    {"Thank you for playing.", 30, 160},
};
constexpr float kLineHeightFactor = 1.5f;  // of the font size
const Color kTitleColor{0.86f, 0.88f, 0.94f, 1};
const Color kLineColor{0.7f, 0.73f, 0.8f, 1};
constexpr float kCanvasHeight = 720;  // the canvas's reference height
// The camera stands this far in front of the world; the pictures belong on the world's plane.
constexpr float kCameraDepth = 10;

tw::GameObject& make_picture(tw::Scene& s, tw::GameObject& director, const Picture& p, tw::Vec3 at,
                             const EndSequenceDef& def) {
  tw::GameObject& go = s.create_object(p.name, &director);
  go.transform().set_local_position(at);
  // The shadow first: it is found as the first child.
  tw::GameObject& shadow = s.create_object("shadow", &go);
  shadow.transform().set_local_position(kShadowOffset);
  auto& sr = shadow.add_component<tw::SpriteRenderer>();
  sr.sprite = tw::content::sprite("end_shadow");
  sr.sorting_layer = def.sortingLayer;
  // One order below the picture on the same layer, so the shadow shows only where its offset
  // carries it past the picture's edge.
  sr.sorting_order = def.sortingOrder - 1;

  auto& r = go.add_component<tw::SpriteRenderer>();
  r.sprite = tw::content::sprite(p.sprite);
  r.sorting_layer = def.sortingLayer;
  r.sorting_order = def.sortingOrder;
  auto& light = go.add_component<tw::Light2D>();
  light.light_type = tw::LightType::Point;
  light.intensity = p.light;
  light.color = p.lightColor;
  light.point_light_inner_radius = kLightInner;
  light.point_light_outer_radius = kLightOuter;
  return go;
}

tw::GameObject& make_titles(tw::Scene& s, const EndSequenceDef& def) {
  tw::GameObject& root = s.create_template("EndTitles");
  tw::GameObject& canvasGo = s.create_object("TitlesCanvas", &root);
  auto& canvas = canvasGo.add_component<tw::Canvas>();
  canvas.sorting_order = 10;

  // The panel hangs from its top edge, which starts at the bottom of the screen.
  tw::GameObject& panel = s.create_object("Panel", &canvasGo);
  auto& rect = panel.add_component<tw::RectTransform>();
  rect.anchor_min = {def.titlesAnchorX, 0};
  rect.anchor_max = {def.titlesAnchorX, 0};
  rect.pivot = {0.5f, 1};
  rect.anchored_position = {0, 0};
  float y = 0;
  // `y` is the distance from the panel's top to the next free spot. The title takes 0 to 90; the
  // second line leaves a gap of 8, starts at 98 and ends at 134.
  for (const Line& line : kLines) {
    y += line.gapBefore;
    const float h = line.size * kLineHeightFactor;
    tw::GameObject& lineGo = s.create_object("Line", &panel);
    auto& lr = lineGo.add_component<tw::RectTransform>();
    lr.anchor_min = {0.5f, 1};
    lr.anchor_max = {0.5f, 1};
    lr.pivot = {0.5f, 1};
    // Negative because the line hangs down from the panel's top edge. Being tied to that edge, the
    // lines stay in place when the panel gets its height after the loop.
    lr.anchored_position = {0, -y};
    lr.size_delta = {def.titlesWidth, h};
    auto& text = lineGo.add_component<tw::Text>();
    text.text = line.text;
    text.font_size = line.size;
    text.bold = line.bold;
    text.color = line.bold ? kTitleColor : kLineColor;
    y += h;
  }
  rect.size_delta = {def.titlesWidth, y};

  auto& scroller = root.add_component<UpScroller>();
  scroller.obj = &rect;
  scroller.speed = def.scrollSpeed;
  scroller.dir = 1;
  // Done when the panel's bottom edge has left the top of the screen.
  scroller.delPosY = kCanvasHeight + y;
  return root;
}

}  // namespace

ShowAfterDeath& build_end_sequence_content(tw::Scene& s, tw::GameObject& director, const EndSequenceDef& def) {
  auto& show = director.add_component<ShowAfterDeath>();
  tw::Vec2 at = def.firstPicture;
  for (const Picture& p : kPictures) {
    show.objects.emplace_back(&make_picture(s, director, p, {at.x, at.y, 0}, def));
    // Each picture stands one step further on than the last, so the third is at firstPicture plus
    // twice the step.
    at = at + def.step;
  }
  show.lightIndex = 0;
  show.initDelay = def.initDelay;
  show.delay = def.delay;
  show.startIntensity = 0;
  show.endIntensity = 1;
  show.endTitlesDelay = def.endTitlesDelay;
  show.endTitles = &make_titles(s, def);
  return show;
}

tw::GameObject& build_end_sequence(tw::Scene& s) {
  tw::GameObject* camera = s.find("Camera2D", true);
  tw::GameObject& root = s.create_object("EndSequence", camera);
  // As a child of the camera the root would otherwise lie at the camera's own depth. With the
  // camera at z -10, a local 10 brings it to 0. With no camera found, the root is a top-level
  // object and needs no shift.
  if (camera) root.transform().set_local_position({0, 0, kCameraDepth});
  build_end_sequence_content(s, root);
  // Switched off after its content is built, so the sequence stays out of sight until the returned
  // root is set active.
  root.set_active(false);
  return root;
}
