/*
 * Lays out a black screen with one canvas, holding a stretched title and a ring beneath it, and
 * then a separate object that carries the behaviour. The title is created without any text; its
 * label is handed to the DayStatus component, so the canvas part has to be built before the
 * components that point into it. Registration only hands the builder to the engine under the
 * scene's name.
 */
#include "scenes/day_status_scene.hpp"

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "home/ad_manager.hpp"
#include "home/ads_init.hpp"
#include "home/day_status.hpp"
#include "home/options.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

namespace {
// Our ids with the ad network, one per system. No SDK is linked, so nothing reads them yet.
constexpr const char* kAndroidGameId = "totemwood-android";
constexpr const char* kIosGameId = "totemwood-ios";
}  // namespace

void build_day_status_scene(tw::Scene& s) {
  auto& camera = s.create_object("Main Camera").add_component<tw::Camera>();
  camera.background = tw::Color::black();

  auto& canvas = s.create_object("Canvas");
  canvas.add_component<tw::Canvas>();
  auto& label_go = s.create_object("Day", &canvas);
  auto& rect = label_go.add_component<tw::RectTransform>();
  // Anchors on opposite corners with no size added stretch the label over the whole canvas, so the
  // centred alignment holds at any canvas size.
  rect.anchor_min = {0, 0};
  rect.anchor_max = {1, 1};
  rect.size_delta = {0, 0};
  auto& label = label_go.add_component<tw::Text>();
  label.font_size = 96;
  label.bold = true;
  label.alignment = tw::TextAlign::MiddleCenter;
  label.rich_text = false;
  label.word_wrap = false;
  label.color = tw::Color{0.86f, 0.84f, 0.8f, 1};  // paper white, not a glare on black

  // The loading ring under the title, turning while the night is made ready.
  auto& ring_go = s.create_object("Loading", &canvas);
  auto& ring_rect = ring_go.add_component<tw::RectTransform>();
  ring_rect.anchor_min = ring_rect.anchor_max = {0.5f, 0.5f};
  // Both anchors sit on the canvas's centre, so this is an offset from it: the 64-unit ring spans
  // 118 to 182 units below the middle.
  ring_rect.anchored_position = {0, -150};
  ring_rect.size_delta = {64, 64};
  auto& ring = ring_go.add_component<tw::Image>();
  ring.sprite = tw::content::sprite("loading_ring");
  ring.fill_method = tw::FillMethod::Radial360;
  ring.fill_origin = 0;
  ring.raycast_target = false;
  ring.color = tw::Color{0.86f, 0.84f, 0.8f, 0.8f};
  ring_go.add_component<LoadingImg>().img = &ring;

  auto& screen = s.create_object("DayStatus");
  auto& day = screen.add_component<DayStatus>();
  day.text = &label;
  auto& init = screen.add_component<AdsInit>();
  init._androidGameId = kAndroidGameId;
  init._iOsGameId = kIosGameId;
  screen.add_component<AdManager>();
}

void register_day_status_scene(tw::Engine& engine) {
  engine.register_scene(scene_names::kDayStatus, build_day_status_scene);
}
