#include "scenes/forest_builder.hpp"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "content/night_ground.hpp"
#include "platform/nav/agent.hpp"
#include "platform/physics/physics.hpp"
#include "scenes/scene_kit.hpp"
#include "world/canopy_fade.hpp"
#include "world/render.hpp"

namespace {

std::string tree_art(int kind, std::size_t index) {
  switch (kind) {
    case 0: return index % 3 == 0 ? "tree_3" : "tree_0";  // pines, now and then a tall one
    case 1: return "tree_1";
    case 2: return "tree_2";
    default: return "tree_4";
  }
}

}  // namespace

tw::GameObject& build_forest(tw::Scene& s, const tw::content::ForestMap& map, const ForestDef& def) {
  const auto& b = map.bounds;
  tw::GameObject& forest = s.create_object("Forest");

  // Ground: never switched, whatever the distance of its tiles' centres.
  tw::GameObject& keep = s.create_object("don't disable", &forest);
  const tw::SpriteRef ground = tw::content::ground_sprite();
  const tw::Vec2 tile = ground->size_units();
  // Laid unmirrored: the picture wraps onto itself, and a mirrored copy would show a seam.
  for (float y = b.min.y; y < b.max.y; y += tile.y)
    for (float x = b.min.x; x < b.max.x; x += tile.x) {
      tw::GameObject& g = s.create_object("ground", &keep);
      g.transform().set_position({x + tile.x / 2, y + tile.y / 2, 0});
      // A hair larger than its square, so rounding never leaves a line of sky between copies.
      g.transform().set_local_scale({1.004f, 1.004f, 1});
      auto& r = g.add_component<tw::SpriteRenderer>();
      r.sprite = ground;
      r.sorting_layer = "background";
      r.sorting_order = -100;
    }

  // Chunks, made on demand, centred on their square so the distance test means something.
  std::map<std::pair<int, int>, tw::GameObject*> chunks;
  auto chunk_for = [&](tw::Vec2 p) -> tw::GameObject& {
    const int cx = static_cast<int>(std::floor((p.x - b.min.x) / def.chunkSize));
    const int cy = static_cast<int>(std::floor((p.y - b.min.y) / def.chunkSize));
    auto it = chunks.find({cx, cy});
    if (it != chunks.end()) return *it->second;
    tw::GameObject& c = s.create_object("chunk_" + std::to_string(cx) + "_" + std::to_string(cy), &forest);
    c.transform().set_position({b.min.x + (cx + 0.5f) * def.chunkSize, b.min.y + (cy + 0.5f) * def.chunkSize, 0});
    chunks[{cx, cy}] = &c;
    return c;
  };

  // Tree tops over the player (or a dog near it) fade to see-through; the player is set later.
  auto& canopy = forest.add_component<CanopyFade>();
  for (std::size_t k = 0; k < map.trees.size(); ++k) {
    const auto& t = map.trees[k];
    tw::GameObject& go = s.create_object("tree", &chunk_for(t.pos));
    go.transform().set_position({t.pos.x, t.pos.y, 0});
    go.transform().set_local_scale({t.scale, t.scale, 1});
    auto& r = kit::sprite(go, tree_art(t.kind, k), "Trees", static_cast<int>(-t.pos.y * 4));
    r.flip_x = tw::content::hash2(static_cast<int>(k), 1, 0x77u) & 1;
    canopy.trees.emplace_back(&r);
    // The trunk blocks; the collider's radius is in world units, so undo the sprite's scale.
    go.add_component<tw::CircleCollider2D>().set_radius(t.scale > 0 ? t.radius / t.scale : t.radius);
  }
  for (std::size_t k = 0; k < map.rocks.size(); ++k) {
    const auto& rk = map.rocks[k];
    tw::GameObject& go = s.create_object("rock", &chunk_for(rk.pos));
    go.transform().set_position({rk.pos.x, rk.pos.y, 0});
    kit::sprite(go, "rock_" + std::to_string(rk.kind), "Default", 2);
    go.add_component<tw::CircleCollider2D>().set_radius(rk.radius);
  }
  for (std::size_t k = 0; k < map.bushes.size(); ++k) {
    const auto& bu = map.bushes[k];
    tw::GameObject& go = s.create_object("bush", &chunk_for(bu.pos));
    go.transform().set_position({bu.pos.x, bu.pos.y, 0});
    go.transform().set_local_scale({bu.scale, bu.scale, 1});
    kit::sprite(go, "bush_" + std::to_string(bu.kind), "Default", 1).flip_x = k & 1;
  }
  for (const auto& l : map.lights) {
    tw::GameObject& go = s.create_object("lightPool", &chunk_for(l.pos));
    go.transform().set_position({l.pos.x, l.pos.y, 0});
    kit::point_light(go, l.radius, l.intensity, tw::Color{0.6f, 0.7f, 1.0f, 1}).falloff_intensity = 0.8f;
  }

  auto& ru = forest.add_component<renderUniversal>();
  ru.renderDistance = def.renderDistance;
  // Player is set once the player exists.

  tw::GameObject& nav = s.create_object("NavGrid");
  auto& grid = nav.add_component<tw::NavGridSource>();
  grid.min = b.min;
  grid.max = b.max;
  grid.cell_size = 0.5f;
  grid.agent_radius = 0.35f;
  return forest;
}
