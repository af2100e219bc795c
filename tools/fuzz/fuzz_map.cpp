// Fuzzes the forest map reader. A map it accepts must keep the reader's promises (enough
// markers, kinds in range, finite numbers inside the bounds, closed giant loops), and the night
// must build from it and run a few frames without a fault.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "content/map_data.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "scenes/gameplay_scene.hpp"

namespace {

using tw::content::ForestMap;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_map: %s\n", what);
    std::abort();
  }
}

bool finite(tw::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The loader lets positions sit a hair outside the bounds (rounding in the file).
bool inside(const ForestMap& m, tw::Vec2 p) {
  const float slack = 0.02f;
  return finite(p) && p.x >= m.bounds.min.x - slack && p.x <= m.bounds.max.x + slack && p.y >= m.bounds.min.y - slack &&
         p.y <= m.bounds.max.y + slack;
}

bool positive(float v) { return std::isfinite(v) && v > 0; }

void check_promises(const ForestMap& m) {
  check(finite(m.bounds.min) && finite(m.bounds.max), "bounds not finite");
  check(m.bounds.min.x < m.bounds.max.x && m.bounds.min.y < m.bounds.max.y, "bounds empty");
  for (const auto& t : m.trees)
    check(inside(m, t.pos) && t.kind >= 0 && t.kind < tw::content::kTreeKinds && positive(t.radius) && positive(t.scale),
          "bad tree");
  for (const auto& b : m.bushes)
    check(inside(m, b.pos) && b.kind >= 0 && b.kind < tw::content::kBushKinds && positive(b.scale), "bad bush");
  for (const auto& r : m.rocks)
    check(inside(m, r.pos) && r.kind >= 0 && r.kind < tw::content::kRockKinds && positive(r.radius), "bad rock");
  for (const auto& c : m.clearings) check(inside(m, c.centre) && positive(c.radius), "bad clearing");
  for (const auto& t : m.trails) {
    check(t.points.size() >= 2 && positive(t.width), "bad trail");
    for (auto p : t.points) check(inside(m, p), "trail point outside");
  }
  check(m.markers.totems.size() >= static_cast<std::size_t>(tw::content::kMinTotemMarkers), "too few totems");
  check(m.markers.spiders.size() >= static_cast<std::size_t>(tw::content::kMinSpiderMarkers), "too few spiders");
  check(m.markers.traps.size() >= static_cast<std::size_t>(tw::content::kMinTrapMarkers), "too few traps");
  check(m.spawn_points.size() >= static_cast<std::size_t>(tw::content::kMinSpawnPoints), "too few spawn points");
  std::set<std::string> names;
  for (const auto* list : {&m.markers.totems, &m.markers.spiders, &m.markers.traps, &m.spawn_points})
    for (const auto& p : *list) check(!p.name.empty() && names.insert(p.name).second && inside(m, p.pos), "bad point");
  for (const auto& p : m.spawn_points)
    for (const auto& key : tw::content::reserved_store_keys()) check(p.name != key, "spawn point named as a store key");
  check(m.giant_paths.size() == static_cast<std::size_t>(tw::content::kGiantPathCount), "wrong number of giant paths");
  for (const auto& g : m.giant_paths) {
    check(g.control_points.size() % 3 == 0 &&
              g.control_points.size() / 3 >= static_cast<std::size_t>(tw::content::kMinGiantPathSegments) &&
              g.waypoints.size() == g.control_points.size() / 3,
          "bad giant path counts");
    for (auto p : g.control_points) check(inside(m, p), "giant control point outside");
    for (std::size_t k = 0; k < g.waypoints.size(); ++k)
      check(tw::Vec2::distance(g.waypoints[k], g.control_points[3 * k]) <= 0.02f, "waypoint is not its anchor");
  }
  for (const auto& l : m.lights) check(inside(m, l.pos) && positive(l.radius) && positive(l.intensity), "bad light");
}

struct Night {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs store;  // in memory
  ForestMap map;
  Night() {
    tw::set_prefs(&store);
    engine.add_service(&audio);
    engine.register_scene("Gameplay", [this](tw::Scene& s) { build_gameplay_scene(s, map); });
    engine.register_scene("CountRewards", [](tw::Scene&) {});
    engine.register_scene("BedRoom", [](tw::Scene&) {});
    engine.register_scene("Empty", [](tw::Scene&) {});
  }
};

Night* g_night = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tw::log_set_echo(false);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  g_night = new Night;  // kept for the whole run: an engine per input is too slow
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tw::log_clear();
  std::string text(reinterpret_cast<const char*>(data), size);
  ForestMap map, untouched;
  std::string error;
  bool ok = tw::content::parse_forest_map(text, "fuzz.json", map, error);
  if (!ok) {
    check(!error.empty() && error.rfind("fuzz.json", 0) == 0 && error.find('\n') == std::string::npos,
          "a refused map has no one-line error naming it");
    check(map.trees.empty() && map.giant_paths.empty() && map.spawn_points.empty(), "a refused map changed the output");
    return 0;
  }
  check_promises(map);

  // Any night, including ones out of the stored range.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  g_night->store.delete_all();
  g_night->store.set_int("Level", static_cast<int>(h % 8));
  g_night->map = std::move(map);
  check(g_night->engine.load_now("Gameplay"), "the night did not load");
  g_night->engine.run_frames(5);
  g_night->engine.load_now("Empty");
  return 0;
}
