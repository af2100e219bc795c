/*
 * Fills the level at start and then switches distant objects off and near ones on. render collects
 * marker positions from named child containers and puts copies of each template on randomly drawn
 * markers. renderUniversal remembers its object's children at start and sets them active or
 * inactive in update() by their distance to Player.
 */
#include "world/render.hpp"

#include <algorithm>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"

// ---- render ----

void render::start() {
  const bool haveTotems = AddSpawnPoints(sPTName, spawnPointsTotems);
  const bool haveSpiders = AddSpawnPoints(sPSName, spawnPointsSpiders);
  const bool haveCanons = AddSpawnPoints(sPCName, spawnPointsCanons);
  // A kind without its container places nothing (and draws nothing).
  if (haveTotems) generateObjects(totems, totem, "totem", &game_object(), spawnPointsTotems);
  else missingContainer(sPTName, "totem", totems);
  if (haveSpiders) generateObjects(spiders, spiderGO, "spider", &game_object(), spawnPointsSpiders);
  else missingContainer(sPSName, "spider", spiders);
  if (haveCanons) generateObjects(canons, canon, "canon", &game_object(), spawnPointsCanons);
  else missingContainer(sPCName, "canon", canons);
}

// True means the container exists, even with no markers in it; generateObjects() then reports the
// shortage.
bool render::AddSpawnPoints(const std::string& name, std::vector<tw::Vec2>& List) {
  tw::GameObject* holder = game_object().find_child(name);
  if (!holder) return false;
  for (tw::GameObject* marker : holder->children()) List.push_back(marker->transform().position().xy());
  return true;
}

void render::missingContainer(const std::string& container, const std::string& kind, int count) {
  // A kind that was not asked for needs no container, so its absence goes unreported.
  if (count <= 0) return;
  tw::log_warning("render: no marker container \"" + container + "\" under \"" + game_object().name + "\"; " +
                  std::to_string(count) + " " + kind + " not placed");
}

// Draws without replacement: spawnPoint is the caller's own list and holds only the unused markers
// afterwards.
void render::generateObjects(int objNum, tw::Ref<tw::GameObject> obj, const std::string& name, tw::GameObject* parent,
                             std::vector<tw::Vec2>& spawnPoint) {
  if (objNum <= 0) return;
  if (!obj) {
    tw::log_warning("render: no " + name + " template; " + std::to_string(objNum) + " " + name + " not placed");
    return;
  }
  // More asked for than there are markers: place one per marker rather than draw from an
  // empty list.
  int count = objNum;
  // With 5 wanted and 3 markers, count becomes 3; with no markers it becomes 0 and the loop does
  // not run.
  if (static_cast<std::size_t>(objNum) > spawnPoint.size()) {
    count = static_cast<int>(spawnPoint.size());
    tw::log_warning("render: " + std::to_string(objNum) + " " + name + " wanted but only " +
                    std::to_string(spawnPoint.size()) + " spawn points; placing " + std::to_string(count));
  }
  for (int i = 0; i < count; ++i) {
    // The upper bound is excluded and the list shrinks by one each pass: 3 markers give indices 0
    // to 2, then 0 to 1, then 0. As count is at most the list's size, the range is never empty.
    const int index = tw::random().range(0, static_cast<int>(spawnPoint.size()));
    const tw::Vec2 point = spawnPoint[static_cast<std::size_t>(index)];
    // The first equal entry goes, so two markers on one spot are still two points.
    spawnPoint.erase(std::find(spawnPoint.begin(), spawnPoint.end(), point));
    tw::GameObject& copy = scene().instantiate(*obj, tw::Vec3{point.x, point.y, 0}, tw::Vec3{}, parent);
    // LookAt searches for totems by this tag, so the copies need it to be found.
    if (name == "totem") copy.tag = "Totem";
    copy.name = name + std::to_string(i);
  }
}

void render::fields(tw::Fields& f) {
  f.add("totems", totems);
  f.add("spiders", spiders);
  f.add("canons", canons);
  f.add("sPTName", sPTName);
  f.add("sPSName", sPSName);
  f.add("sPCName", sPCName);
  f.add("spiderGO", spiderGO);
  f.add("totem", totem);
  f.add("canon", canon);
}

// ---- renderUniversal ----

void renderUniversal::start() {
  // Keeping the list lets update() reach children it has switched off and switch them on again;
  // children added later are not managed.
  for (tw::GameObject* c : game_object().children()) children.emplace_back(c);
}

void renderUniversal::update() {
  if (!Player) {
    if (!warnedNoPlayer_)
      tw::log_warning("renderUniversal " + game_object().name + ": no Player set; children stay as they are");
    warnedNoPlayer_ = true;
    return;
  }
  const tw::Vec2 player = Player->transform().position().xy();
  for (const auto& entry : children) {
    tw::GameObject* child = entry.get();
    ch = child;
    if (!child) continue;  // removed since start
    if (child->name == "don't disable") continue;
    distance = tw::Vec2::distance(child->transform().position().xy(), player);
    // Both comparisons are strict, so a child at exactly renderDistance stays as it is. The
    // active_self() checks limit set_active() to real changes.
    if (renderDistance > distance && !child->active_self()) child->set_active(true);
    if (renderDistance < distance && child->active_self()) child->set_active(false);
  }
}

void renderUniversal::fields(tw::Fields& f) {
  f.add("distance", distance);
  f.add("Player", Player);
  f.add("renderDistance", renderDistance);
  f.add("children", children);
  f.add("ch", ch);
}
