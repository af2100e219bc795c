// The night's finishing touches, added once the rest of "Gameplay" is built:
//   shadows        under the player, both giants, every dog (on the template) and every crow
//   Puddle         rain puddles in every other clearing (under the forest chunk they lie in, so
//                  they switch off with it), each with its ReflectionCamera and rim
//   OptionsButton, OptionsPanel, OptionsManager   the options panel on the HUD (top right); the
//                  attack and eye buttons are taken away while it is open; nothing pauses
//   FpsCounter     the frame-rate counter, top right
//   GraphicsEffects   GraphicsEffectsSwitch: "PFx" 1 switches the puddles' reflections off
#include "scenes/night_effects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "scenes/effects_kit.hpp"
#include "world/crows.hpp"
#include "world/dog_spawner.hpp"

namespace {

// The chunk of the forest a point lies in: the one whose centre is nearest.
tw::GameObject* chunk_at(tw::GameObject* forest, tw::Vec2 p) {
  if (!forest) return nullptr;
  tw::GameObject* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (tw::GameObject* c : forest->children()) {
    if (c->name.rfind("chunk_", 0) != 0) continue;
    const float d = tw::Vec2::distance(c->transform().position().xy(), p);
    if (d < bestD) {
      bestD = d;
      best = c;
    }
  }
  return best ? best : forest;
}

tw::Button* button(tw::Scene& s, const char* name) {
  tw::GameObject* g = s.find_path(name, true);
  return g ? g->get_component<tw::Button>() : nullptr;
}

}  // namespace

void add_night_effects(tw::Scene& s, const tw::content::ForestMap& map) {
  fx::add_ground_layer();

  // Characters: mirrored from the feet and squashed. The giants' shadows are longer and darker.
  if (tw::GameObject* player = s.find("Player")) fx::give_shadow(*player);
  for (const char* name : {"Giant1", "Giant2"})
    if (tw::GameObject* g = s.find(name, true)) {
      fx::ShadowLook look;
      look.offset = {0.15f, 0.05f};
      look.squash = 0.35f;
      look.tint.a = 0.65f;
      fx::give_shadow(*g, look);
    }
  if (tw::GameObject* spawner = s.find("DogSpawner"))
    if (auto* ds = spawner->get_component<DogSpawner>(); ds && ds->doggy) {
      fx::ShadowLook look;
      look.offset = {0.05f, 0.0f};
      look.squash = 0.5f;
      fx::give_shadow(*ds->doggy, look);
    }
  if (tw::GameObject* crows = s.find("Crows"))
    if (auto* gen = crows->get_component<CrowGen>(); gen && gen->crow)
      fx::give_ground_shadow(s, *gen->crow, {1.4f, -2.6f}, 0.8f);

  // Puddles: every other clearing; the reflection leaves out the ground they lie on.
  tw::GameObject* forest = s.find("Forest");
  std::vector<fx::Puddle> puddles;
  for (std::size_t i = 0; i < map.clearings.size(); i += 2) {
    const tw::Vec2 at = map.clearings[i].centre + tw::Vec2{1.0f, -0.6f};
    puddles.push_back(fx::build_puddle(s, chunk_at(forest, at), at, "background", -50, {"background", "ground"}));
  }

  // The options panel and the counter on the HUD.
  tw::GameObject* hud = s.find("HUD");
  if (!hud) {
    tw::log_error("Gameplay: no HUD canvas for the options panel");
    return;
  }
  fx::OptionsPlace place;
  place.anchor = {1, 1};
  place.buttonPos = {-60, -60};
  place.shownPos = {-230, -210};
  place.hiddenPos = {260, -210};
  fx::build_options(s, *hud, nullptr, {button(s, "HUD/AttackButton"), button(s, "HUD/EyeButton")}, place);
  fx::build_fps_counter(s, *hud);

  tw::GameObject& switchGo = s.create_object("GraphicsEffects");
  auto& sw = switchGo.add_component<GraphicsEffectsSwitch>();
  for (const fx::Puddle& p : puddles) {
    sw.effectObjects.emplace_back(p.camera);
    sw.effectSprites.emplace_back(p.sprite);
  }
  if (tw::GameObject* cam = s.find("Camera2D")) sw.volume = cam->get_component<tw::PostProcessVolume>();
}
