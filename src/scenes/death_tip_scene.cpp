/*
 * Builds one full-canvas page per kind of death, each a picture with a line of advice under it,
 * and puts them on the same canvas. The builder leaves all three pages active and stacked;
 * choosing between them is left to the components on the "DeathTip" object, which get the pages as
 * a list indexed by kill code. The pages must therefore exist before that list is filled.
 */
#include "scenes/death_tip_scene.hpp"

#include <string>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "progression/sprite_scene_manager.hpp"
#include "scenes/scene_kit.hpp"

namespace {

using Name = SpriteSceneManager::sceneName;

// The picture fills the top 640 of the canvas's 720 at 4 x its pixels; the advice sits beneath.
constexpr float kPictureHeight = 640;
constexpr float kTipHeight = 80;
constexpr float kTipFontSize = 26;
const tw::Color kTipColor{0.72f, 0.74f, 0.8f, 1};
constexpr float kWindVolume = 0.35f;  // the forest is still there, quietly

struct Picture {
  const char* object;
  const char* sprite;
  const char* tip;
};

const Picture kDogs{"DogDeath", "death_dogs",
                    "The dogs ran you down. Turn and swing as they close in; keep the sprint to break away."};
const Picture kGiant{"GiantDeath", "death_giant",
                     "A giant stamps on what its light finds. Watch where it looks and stay out of the cone."};
const Picture kTrap{"TrapDeath", "death_trap",
                    "A pressed tile fires a shot that follows you. Watch the ground and step around the tiles."};

tw::GameObject& make_picture(tw::Scene& s, tw::GameObject& canvas, const Picture& p) {
  tw::GameObject& root = s.create_object(p.object, &canvas);
  auto& rect = root.add_component<tw::RectTransform>();
  rect.anchor_min = {0, 0};
  rect.anchor_max = {1, 1};
  rect.size_delta = {0, 0};

  tw::GameObject& picture = s.create_object("Picture", &root);
  auto& prect = picture.add_component<tw::RectTransform>();
  // Anchored along the top edge with the pivot there too, so the height grows downwards: 640 of
  // 720 units are taken and the lowest 80 stay free for the advice.
  prect.anchor_min = {0, 1};
  prect.anchor_max = {1, 1};
  prect.pivot = {0.5f, 1};
  prect.size_delta = {0, kPictureHeight};
  auto& image = picture.add_component<tw::Image>();
  image.sprite = tw::content::sprite(p.sprite);
  image.preserve_aspect = true;
  image.raycast_target = false;

  tw::GameObject& tip = s.create_object("Tip", &root);
  auto& trect = tip.add_component<tw::RectTransform>();
  // The advice keeps a margin of 5% of the width on both sides. With the pivot on the bottom edge
  // its 80 units grow upwards, and on a 720-unit canvas they meet the picture exactly.
  trect.anchor_min = {0.05f, 0};
  trect.anchor_max = {0.95f, 0};
  trect.pivot = {0.5f, 0};
  trect.size_delta = {0, kTipHeight};
  auto& text = tip.add_component<tw::Text>();
  text.text = p.tip;
  text.font_size = kTipFontSize;
  text.color = kTipColor;
  text.alignment = tw::TextAlign::MiddleCenter;
  return root;
}

}  // namespace

void build_death_tip_scene(tw::Scene& s) {
  auto& cam = s.create_object("Main Camera").add_component<tw::Camera>();
  cam.background = tw::Color::black();
  tw::GameObject& canvas = s.create_object("Canvas");
  canvas.add_component<tw::Canvas>();

  tw::GameObject& dogs = make_picture(s, canvas, kDogs);
  tw::GameObject& giant = make_picture(s, canvas, kGiant);
  tw::GameObject& trap = make_picture(s, canvas, kTrap);

  tw::GameObject& director = s.create_object("DeathTip");
  auto& manager = director.add_component<SpriteSceneManager>();
  // By stored kill code: 0 the dogs (a death by wounds), 1 the test key (shown as the dogs),
  // 2 a giant's stomp, 3 a cannon's shot.
  manager.spriteScenes = {&dogs, &dogs, &giant, &trap};
  // Runs parallel to spriteScenes: index 2 is the giant in both lists. A new kill code needs an
  // entry at the same index in each. Codes 0 and 1 share one object, so a walk over the list meets
  // the dogs' page twice.
  manager.spriteScenesName = {Name::dogDeath, Name::dogDeath, Name::giantDeath, Name::trapDeath};
  director.add_component<showDeathTip>();
  kit::audio(director, "wind_loop", true, kWindVolume, true);
}

void register_death_tip_scene(tw::Engine& engine) {
  engine.register_scene(scene_names::kDeathTip, build_death_tip_scene);
}
