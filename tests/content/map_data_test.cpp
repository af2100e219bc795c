/*
 * Checks the forest map from generator to file to loader. The generator's text must match the
 * committed file byte for byte, and maps are judged by expect_playable after passing through the
 * file form, so the rules apply to what the game would load. The failure tests damage a good map
 * one fault at a time and check that the loader names the file and the fault and leaves the output
 * map alone. Test files go to a scratch folder named after the process, and the last test changes
 * TW_DATA_DIR and must put it back.
 */
#include "content/map_data.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/map_gen.hpp"
#include "platform/core/math.hpp"
#include "platform/nav/bezier_path.hpp"

using namespace tw::content;
using nlohmann::json;
using tw::Vec2;

namespace {

// A non-empty TW_TEST_DATA takes the place of the folder worked out from this source file's own
// path, for runs where the sources lie elsewhere.
std::filesystem::path source_dir() {
  if (const char* d = std::getenv("TW_TEST_DATA"); d && d[0]) return d;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

std::string committed_path() { return (source_dir() / "data/maps/forest.json").string(); }

// Binary mode keeps the bytes as they are, which the comparison with the generator's text depends
// on. An unreadable file gives an empty string.
std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A scratch folder per test program run.
std::filesystem::path scratch() {
  // The static runs the lambda on the first call only, so later calls share one folder. The
  // process id keeps test programs running at the same time out of each other's files.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tw_map_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string write_scratch(const std::string& name, const std::string& text) {
  std::string path = (scratch() / name).string();
  // The temporary stream closes at the end of this statement, so the text is on file before a
  // caller loads it. Truncating lets one name serve case after case.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

// Shortest distance from p to the line, taken segment by segment. For a segment from (0, 0) to
// (10, 0), the point (3, 4) projects to t = 0.3 and is 4 away, while (-3, 4) clamps to t = 0 and
// is 5 away. A line of fewer than two points has no segment and returns 1e30, which would pass a
// minimum distance check.
double polyline_distance(Vec2 p, const std::vector<Vec2>& line) {
  double best = 1e30;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    Vec2 a = line[i], ab = line[i + 1] - a;
    float len2 = ab.sqr_length();
    // Two equal points in a row make a segment of length zero; t = 0 then measures to that point
    // instead of dividing by zero.
    float t = len2 > 0 ? std::clamp(Vec2::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, static_cast<double>(Vec2::distance(p, a + ab * t)));
  }
  return best;
}

// Every rule a forest must keep to be fair to play, checked on the loaded values.
void expect_playable(const ForestMap& m, const std::string& label) {
  SCOPED_TRACE(label);
  EXPECT_EQ(m.bounds.min, Vec2(-80, -80));
  EXPECT_EQ(m.bounds.max, Vec2(80, 80));
  EXPECT_GE(m.trees.size(), 400u);
  std::set<int> kinds;
  for (const MapTree& t : m.trees) {
    kinds.insert(t.kind);
    EXPECT_GE(t.radius, 0.3f);
    EXPECT_LE(t.radius, 0.6f);
  }
  EXPECT_GE(kinds.size(), 3u);
  EXPECT_FALSE(m.bushes.empty());
  EXPECT_FALSE(m.rocks.empty());
  EXPECT_GE(m.clearings.size(), 6u);
  EXPECT_LE(m.clearings.size(), 10u);
  EXPECT_GE(m.trails.size(), m.clearings.size() - 1);  // they link every clearing
  EXPECT_GE(m.markers.totems.size(), 12u);
  EXPECT_GE(m.markers.spiders.size(), 16u);
  EXPECT_GE(m.markers.traps.size(), 10u);
  EXPECT_GE(m.spawn_points.size(), 6u);

  // Totems far apart, none near a spawn point.
  for (std::size_t i = 0; i < m.markers.totems.size(); ++i) {
    // Starting at i + 1 visits each pair once and never compares a totem with itself, which would
    // give distance 0.
    for (std::size_t j = i + 1; j < m.markers.totems.size(); ++j)
      EXPECT_GE(Vec2::distance(m.markers.totems[i].pos, m.markers.totems[j].pos), 25.0f) << i << " " << j;
    for (const MapPoint& s : m.spawn_points)
      EXPECT_GE(Vec2::distance(m.markers.totems[i].pos, s.pos), 20.0f) << m.markers.totems[i].name << " " << s.name;
  }
  // Spawn points in clearings.
  for (const MapPoint& s : m.spawn_points) {
    bool in_clearing = false;
    for (const MapClearing& c : m.clearings) in_clearing |= Vec2::distance(s.pos, c.centre) <= c.radius;
    EXPECT_TRUE(in_clearing) << s.name;
  }
  // Two free units around every marker and spawn point, from every trunk and rock.
  std::vector<const MapPoint*> points;
  // The pointers lead into the map's own vectors, which stay put because the map is const here.
  for (const auto* list : {&m.markers.totems, &m.markers.spiders, &m.markers.traps, &m.spawn_points})
    for (const MapPoint& p : *list) points.push_back(&p);
  for (const MapPoint* p : points) {
    // Measured from the trunk's edge, not its centre: a trunk of radius 0.5 must stand at least
    // 2.5 from the marker. ASSERT leaves this function at the first offender, so one bad map
    // doesn't print a line for each tree.
    for (const MapTree& t : m.trees) ASSERT_GE(Vec2::distance(p->pos, t.pos) - t.radius, 2.0f) << p->name;
    for (const MapRock& r : m.rocks) ASSERT_GE(Vec2::distance(p->pos, r.pos) - r.radius, 2.0f) << p->name;
  }
  // Trails free of trunks and rocks across their width.
  for (const MapTrail& tr : m.trails) {
    // The trail's points are its middle line, so half the width must be free on either side: with
    // width 3 and a trunk of radius 0.5, the centres stay 2 or more from the line.
    for (const MapTree& t : m.trees) ASSERT_GE(polyline_distance(t.pos, tr.points) - t.radius, tr.width / 2);
    for (const MapRock& r : m.rocks) ASSERT_GE(polyline_distance(r.pos, tr.points) - r.radius, tr.width / 2);
  }
  // The giants' loops, through the runtime's own path: closed, 40-60 across, 1.5 units free on
  // either side, starting at the first waypoint.
  ASSERT_EQ(m.giant_paths.size(), 2u);
  for (const GiantPath& g : m.giant_paths) {
    tw::BezierPath path(g.control_points, true);
    // A closed path has as many segments as waypoints, since the last segment runs back to the
    // first waypoint.
    ASSERT_EQ(path.segment_count(), static_cast<int>(g.waypoints.size()));
    EXPECT_GE(path.segment_count(), 4);
    EXPECT_LT(Vec2::distance(path.point_at_distance(0), g.waypoints[0]), 0.01f);
    EXPECT_LT(Vec2::distance(path.point_at_distance(path.length()), g.waypoints[0]), 0.01f);
    std::vector<Vec2> samples;
    // The curve is turned into a polyline with a point every 0.2 units along its length, so that
    // polyline_distance can measure against it.
    for (float d = 0; d < path.length(); d += 0.2f) samples.push_back(path.point_at_distance(d));
    // Repeating the first sample adds the closing piece; without it the stretch between the last
    // sample and the start would go unchecked.
    samples.push_back(samples.front());
    float across = 0;
    // The width is the largest distance between two samples. Taking every fourth one, 0.8 units
    // apart, leaves about a sixteenth of the pairs to compare.
    for (std::size_t i = 0; i < samples.size(); i += 4)
      for (std::size_t j = i + 1; j < samples.size(); j += 4)
        across = std::max(across, Vec2::distance(samples[i], samples[j]));
    EXPECT_GE(across, 40.0f);
    EXPECT_LE(across, 60.0f);
    for (const MapTree& t : m.trees) ASSERT_GE(polyline_distance(t.pos, samples) - t.radius, 1.5f) << t.pos.x;
    for (const MapRock& r : m.rocks) ASSERT_GE(polyline_distance(r.pos, samples) - r.radius, 1.5f);
  }
  // Closed at the border: along each side, the trunks of the outer rows leave no gap a body of
  // radius 0.3 could pass through, from corner to corner.
  for (int side = 0; side < 4; ++side) {
    std::vector<std::pair<float, float>> row;  // (along, radius)
    for (const MapTree& t : m.trees) {
      // Turns each side into the same problem: across is the distance from the map's middle
      // towards that side, along the position on it. Sides 0 to 3 are low y, high x, high y and
      // low x.
      float across = side == 0 ? -t.pos.y : side == 1 ? t.pos.x : side == 2 ? t.pos.y : -t.pos.x;
      float along = side % 2 == 0 ? t.pos.x : t.pos.y;
      if (across >= 76.5f) row.push_back({along, t.radius});
    }
    std::sort(row.begin(), row.end());
    // front() and back() below need at least one trunk in the row.
    ASSERT_FALSE(row.empty());
    EXPECT_LE(row.front().first, -77.0f) << "side " << side;
    EXPECT_GE(row.back().first, 77.0f) << "side " << side;
    // Sorted by position, neighbours in the list are neighbours on the border. The gap is the step
    // between centres less both radii: trunks of radius 0.45 at 10.0 and 11.4 leave 0.5, under the
    // 0.6 that a body of radius 0.3 needs.
    for (std::size_t i = 0; i + 1 < row.size(); ++i)
      EXPECT_LT(row[i + 1].first - row[i].first - row[i].second - row[i + 1].second, 0.6f)
          << "side " << side << " at " << row[i].first;
  }
}

TEST(ForestMap, CommittedMapLoadsAndIsPlayable) {
  ForestMap m;
  std::string error;
  ASSERT_TRUE(load_forest_map(committed_path(), m, error)) << error;
  expect_playable(m, "committed map");
  // Spawn names are store keys: none may be a key the game already uses.
  for (const MapPoint& s : m.spawn_points)
    for (const std::string& key : reserved_store_keys()) EXPECT_NE(s.name, key);
}

// Maps are compared as text, so one comparison covers whatever the writer puts out. A change to
// the generator's output for seed 1 fails here until the committed file is written anew.
TEST(ForestMap, GeneratorIsDeterministicAndTheCommittedFileIsCurrent) {
  ForestGenDef def;
  def.seed = 1;
  ForestMap a, b;
  std::string error;
  ASSERT_TRUE(generate_forest_map(def, a, error)) << error;
  ASSERT_TRUE(generate_forest_map(def, b, error)) << error;
  const std::string text = forest_map_to_json(a);
  EXPECT_EQ(text, forest_map_to_json(b));
  EXPECT_EQ(text, read_all(committed_path())) << "regenerate with: tw_mapgen --seed 1 --out data/maps/forest.json";

  // The file form loses nothing the next write would show.
  ForestMap back;
  // Comparing the second writing with the first allows for digits the writer rounds off, as long
  // as reading and writing again changes nothing more.
  ASSERT_TRUE(parse_forest_map(text, "generated", back, error)) << error;
  EXPECT_EQ(forest_map_to_json(back), text);

  // A generator that ignored its seed would pass the checks above, but not this one.
  def.seed = 2;
  ForestMap other;
  ASSERT_TRUE(generate_forest_map(def, other, error)) << error;
  EXPECT_NE(forest_map_to_json(other), text);
}

TEST(ForestMap, OtherSeedsAreAsPlayable) {
  for (std::uint64_t seed : {2u, 7u, 12u}) {
    ForestGenDef def;
    def.seed = seed;
    ForestMap m;
    std::string error;
    ASSERT_TRUE(generate_forest_map(def, m, error)) << error;
    // Through the file form, as the game would see it.
    ForestMap loaded;
    ASSERT_TRUE(parse_forest_map(forest_map_to_json(m), "seed", loaded, error)) << error;
    expect_playable(loaded, "seed " + std::to_string(seed));
  }
}

// Drops elements from the end until n are left; an array that is already that short stays as it
// is.
void keep_first(json& array, std::size_t n) {
  while (array.size() > n) array.erase(array.size() - 1);
}

// One way to spoil a good map: apply edits a fresh copy in place, and what labels the case in the
// test's output.
struct Damage {
  const char* what;
  std::function<void(json&)> apply;
  const char* expected;  // part of the error after the file's name
};

TEST(ForestMap, DamagedFilesFailNamingTheFileAndTheFault) {
  const json good = json::parse(read_all(committed_path()));
  const std::vector<Damage> cases = {
      {"missing trees", [](json& j) { j.erase("trees"); }, ": missing field \"trees\""},
      {"missing marker container", [](json& j) { j["markers"].erase("traps"); }, "markers: missing field \"traps\""},
      {"NaN as written by the JSON library", [](json& j) { j["trees"][3]["pos"][0] = NAN; },
       "trees[3].pos[0]: expected a number, found null"},
      {"beyond float range", [](json& j) { j["rocks"][0]["radius"] = 1e39; }, "rocks[0].radius: not a finite"},
      {"text for a number", [](json& j) { j["bushes"][0]["scale"] = "big"; }, "expected a number, found string"},
      {"zero radius", [](json& j) { j["trees"][0]["radius"] = 0; }, "trees[0].radius: must be above 0"},
      {"kind out of range", [](json& j) { j["trees"][5]["kind"] = kTreeKinds; }, "trees[5].kind: 4 is outside 0..3"},
      {"duplicate spawn name", [](json& j) { j["spawnPoints"][2]["name"] = j["spawnPoints"][0]["name"]; },
       "spawnPoints[2].name: \"spawnpoint_"},
      {"spawn name shared with a marker",
       [](json& j) { j["spawnPoints"][0]["name"] = j["markers"]["totems"][0]["name"]; }, "is used twice"},
      {"spawn name that is a store key", [](json& j) { j["spawnPoints"][1]["name"] = "Souls"; },
       "\"Souls\" is already a preference key"},
      {"empty name", [](json& j) { j["markers"]["spiders"][4]["name"] = ""; }, "markers.spiders[4].name: empty name"},
      {"marker outside the bounds",
       [](json& j) {
         // The bounds end at 80, so x = 81 is just outside while y stays valid.
         j["markers"]["totems"][0]["pos"] = {81.0, 0.0};
       },
       "markers.totems[0].pos: (81, 0) is outside the map's bounds"},
      {"too few totem markers", [](json& j) { keep_first(j["markers"]["totems"], 11); },
       "markers.totems: 11 totem markers, at least 12 needed"},
      {"too few spawn points", [](json& j) { j["spawnPoints"] = json::array(); }, "0 spawn points, at least 6"},
      {"one giant path", [](json& j) { j["giantPaths"].erase(1); }, "giantPaths: 1 paths, expected 2"},
      {"open path",
       [](json& j) {
         // Appends one point, not two numbers, so the count of control points no longer divides by
         // 3.
         j["giantPaths"][0]["controlPoints"].push_back({0.0, 0.0});
       },
       "not 3 per segment"},
      {"path too short",
       [](json& j) {
         // Both lists are cut to match, 9 control points for 3 waypoints, so the path is still
         // well formed and only the minimum of 4 segments is broken.
         auto& p = j["giantPaths"][1];
         keep_first(p["controlPoints"], 9);
         keep_first(p["waypoints"], 3);
       },
       "giantPaths[1].controlPoints: 3 segments, at least 4 needed"},
      {"waypoint off its anchor", [](json& j) { j["giantPaths"][0]["waypoints"][2][0] = 79.0; },
       "giantPaths[0].waypoints[2]: is not the anchor"},
      {"markers not an object", [](json& j) { j["markers"] = json::array(); }, "markers: expected an object"},
      {"a trail of one point", [](json& j) { keep_first(j["trails"][0]["points"], 1); },
       "trails[0].points: a trail needs at least 2 points"},
      {"bounds upside down",
       [](json& j) {
         j["bounds"]["min"] = {90.0, 90.0};
       },
       "bounds: min must be below max"},
      {"unknown version", [](json& j) { j["version"] = 2; }, "version: 2 is outside 1..1"},
      // Found by fuzzing: the night laid ground tiles over bounds a million units wide.
      {"bounds too wide",
       [](json& j) {
         // Only min.x moves: the map becomes 1,000,080 units wide, yet min is still below max, so
         // the width limit has to catch it.
         j["bounds"]["min"] = {-1e6, -80.0};
       },
       "bounds: wider than 2000 units"},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    // Each case starts from the undamaged map, so faults don't add up and hide one another.
    json j = good;
    d.apply(j);
    std::string path = write_scratch("damaged.json", j.dump());
    ForestMap m;
    m.seed = -7;  // untouched on failure
    std::string error;
    EXPECT_FALSE(load_forest_map(path, m, error));
    // rfind with position 0 matches only at the start, so the message has to begin with the file's
    // path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(d.expected), std::string::npos) << error;
    // A fault at the top level, such as missing trees, has no field path to print. Joining an
    // empty one would give "file: : missing field".
    EXPECT_EQ(error.find(": :"), std::string::npos) << error;
    EXPECT_EQ(m.seed, -7);
    EXPECT_TRUE(m.trees.empty());
  }
  // Optional lights may be left out.
  json no_lights = good;
  no_lights.erase("lights");
  ForestMap m;
  std::string error;
  EXPECT_TRUE(parse_forest_map(no_lights.dump(), "no lights", m, error)) << error;
  EXPECT_TRUE(m.lights.empty());
}

TEST(ForestMap, UnreadableFilesFailNamingTheFile) {
  const std::string text = read_all(committed_path());
  // An unclosed object, a map cut off halfway, an empty file, and valid JSON whose top level is an
  // array instead of an object.
  for (const std::string& bad : {std::string("{"), text.substr(0, text.size() / 2), std::string(), std::string("[]")}) {
    std::string path = write_scratch("broken.json", bad);
    ForestMap m;
    std::string error;
    EXPECT_FALSE(load_forest_map(path, m, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  }
  ForestMap m;
  std::string error;
  // The folder "nowhere" is never created, so this path can't exist in the scratch folder.
  const std::string missing = (scratch() / "nowhere" / "forest.json").string();
  EXPECT_FALSE(load_forest_map(missing, m, error));
  EXPECT_EQ(error, missing + ": file not found");
}

TEST(ForestMap, DefaultPathPrefersTheDataDirFromTheEnvironment) {
  const char* old = std::getenv("TW_DATA_DIR");
  // Copied at once, because setenv may invalidate the pointer getenv returned. Afterwards old only
  // tells whether the variable was set.
  const std::string saved = old ? old : "";
  const auto dir = scratch() / "datadir";
  std::filesystem::create_directories(dir / "maps");
  // "{}" is no loadable map, but the lookup only has to find the file, not read it.
  std::ofstream(dir / "maps" / "forest.json") << "{}";
  ::setenv("TW_DATA_DIR", dir.c_str(), 1);
  EXPECT_EQ(std::string(default_forest_map_path()), (dir / "maps" / "forest.json").string());
  // An environment folder without the map falls through to the others (here the source tree).
  ::setenv("TW_DATA_DIR", scratch().c_str(), 1);
  // The scratch folder holds datadir/maps but no maps folder of its own, so the lookup has to move
  // on to another place.
  std::string found = default_forest_map_path();
  EXPECT_NE(found.find("maps/forest.json"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(found)) << found;
  // Puts the environment back for tests that run later in this process, removing the variable if
  // it wasn't set before. The checks above are EXPECTs, which carry on after a failure, so this is
  // still reached.
  if (old) ::setenv("TW_DATA_DIR", saved.c_str(), 1);
  else ::unsetenv("TW_DATA_DIR");
}

}  // namespace
