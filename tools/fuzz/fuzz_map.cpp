// Fuzzes the forest map reader. A map it accepts must keep the reader's promises (enough
// markers, kinds in range, finite numbers inside the bounds, closed giant loops), and the night
// must build from it and run a few frames without a fault.
//
// Input that starts with '{' or white space is map text. Anything else is a list of edits to the
// small built-in forest (huge bounds, points on corners or on top of each other, tiny or huge
// radii, collapsed giant loops, empty lists): byte mutations of JSON seldom make a map the
// reader accepts, and the night's builder deserves odd maps too.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "common/scene_names.hpp"
#include "content/fallback_forest.hpp"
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
    check(
        inside(m, t.pos) && t.kind >= 0 && t.kind < tw::content::kTreeKinds && positive(t.radius) && positive(t.scale),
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
    engine.register_scene(scene_names::kGameplay, [this](tw::Scene& s) { build_gameplay_scene(s, map); });
    engine.register_scene(scene_names::kCountRewards, [](tw::Scene&) {});
    engine.register_scene(scene_names::kBedRoom, [](tw::Scene&) {});
    engine.register_scene("Empty", [](tw::Scene&) {});
  }
};

Night* g_night = nullptr;

// Reads the edit bytes in order; zeros once they run out.
struct Bytes {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t next() { return n ? (--n, *p++) : 0; }
};

float odd_value(std::uint8_t b) {
  static const float kValues[] = {0.001f, 0.01f, 0.1f, 1.0f, 3.0f, 50.0f, 99.9f, 100.0f};
  return kValues[b % 8];
}

// Every point of the map an edit may move.
std::vector<tw::Vec2*> all_points(ForestMap& m) {
  std::vector<tw::Vec2*> pts;
  for (auto& t : m.trees) pts.push_back(&t.pos);
  for (auto& t : m.bushes) pts.push_back(&t.pos);
  for (auto& t : m.rocks) pts.push_back(&t.pos);
  for (auto& c : m.clearings) pts.push_back(&c.centre);
  for (auto& t : m.trails)
    for (auto& p : t.points) pts.push_back(&p);
  for (auto* list : {&m.markers.totems, &m.markers.spiders, &m.markers.traps, &m.spawn_points})
    for (auto& p : *list) pts.push_back(&p.pos);
  for (auto& g : m.giant_paths)
    for (auto& p : g.control_points) pts.push_back(&p);
  for (auto& l : m.lights) pts.push_back(&l.pos);
  return pts;
}

ForestMap edited_forest(Bytes in) {
  ForestMap m = tw::content::fallback_forest();
  while (in.n) {
    std::uint8_t op = in.next(), a = in.next(), b = in.next();
    std::vector<tw::Vec2*> pts = all_points(m);
    switch (op % 10) {
      case 0: {  // grow the bounds, up to the reader's limit
        float f = 1.0f + float(a) * float(b) * 0.5f;
        m.bounds.min = m.bounds.min * f;
        m.bounds.max = m.bounds.max * f;
        if (b & 1) m.bounds.max.x = m.bounds.min.x + 0.01f * float(a + 1);  // or make it thin
        break;
      }
      case 1:  // a point onto a corner of the bounds
        if (!pts.empty()) *pts[a % pts.size()] = (b & 1) ? m.bounds.min : m.bounds.max;
        break;
      case 2:  // a point onto another
        if (!pts.empty()) *pts[a % pts.size()] = *pts[b % pts.size()];
        break;
      case 3:  // every point of one kind onto one spot
        for (auto* p : pts)
          if ((a % 7) == 0 || (reinterpret_cast<std::uintptr_t>(p) / sizeof(tw::Vec2)) % (a % 7 + 1) == 0)
            *p = tw::Vec2{float(b) - 128, float(b) - 128} * 0.25f;
        break;
      case 4:  // radii, scales, widths
        for (auto& t : m.trees) (b & 1 ? t.radius : t.scale) = odd_value(a);
        for (auto& r : m.rocks) r.radius = odd_value(a);
        for (auto& c : m.clearings) c.radius = odd_value(b);
        for (auto& t : m.trails) t.width = odd_value(a ^ b);
        for (auto& l : m.lights) (b & 2 ? l.radius : l.intensity) = std::min(odd_value(a), 10.0f);
        break;
      case 5: {  // a giant loop collapsed onto one point
        auto& g = m.giant_paths[a % m.giant_paths.size()];
        for (auto& p : g.control_points) p = g.control_points[0];
        for (auto& w : g.waypoints) w = g.control_points[0];
        break;
      }
      case 6:  // a list emptied
        switch (a % 6) {
          case 0: m.trees.clear(); break;
          case 1: m.bushes.clear(); break;
          case 2: m.rocks.clear(); break;
          case 3: m.clearings.clear(); break;
          case 4: m.trails.clear(); break;
          default: m.lights.clear(); break;
        }
        break;
      case 7:  // many trees on one spot
        for (int k = 0; k < int(a) * 4 && m.trees.size() < 3000; ++k)
          m.trees.push_back(m.trees.empty() ? tw::content::MapTree{} : m.trees[0]);
        break;
      case 8:  // a longer giant loop
        for (int k = 0; k < a % 16; ++k) {
          auto& g = m.giant_paths[b % m.giant_paths.size()];
          tw::Vec2 p = g.control_points[g.control_points.size() - 3];
          g.waypoints.push_back(p);
          g.control_points.insert(g.control_points.end(), {p, p, p});
        }
        break;
      default:  // a marker or spawn point renamed
        if (!m.spawn_points.empty())
          m.spawn_points[a % m.spawn_points.size()].name = std::string(1 + b % 3, char('a' + a % 26));
        break;
    }
  }
  return m;
}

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
  const bool edits = size > 0 && data[0] != '{' && data[0] != ' ' && data[0] != '\n' && data[0] != '\t';
  // Edits go through the map's written form, so only what the reader accepts reaches the night.
  if (edits) text = tw::content::forest_map_to_json(edited_forest({data + 1, size - 1}));
  ForestMap map;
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
  check(g_night->engine.load_now(scene_names::kGameplay), "the night did not load");
  g_night->engine.run_frames(5);
  g_night->engine.load_now("Empty");
  return 0;
}
