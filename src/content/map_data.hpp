#pragma once
// The night forest as data: what tw_mapgen writes to data/maps/forest.json and the night scene
// builds from. Plain values only; the scene decides sprites, colliders and lights from them.
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace tw::content {

// Kinds are indices into the scene's art lists; the loader refuses anything outside them.
inline constexpr int kTreeKinds = 4;  // 0 pine, 1 oak, 2 dead tree, 3 birch
inline constexpr int kBushKinds = 3;
inline constexpr int kRockKinds = 3;

// What a usable map must hold: enough markers for the hardest night with room to spare, a spawn
// point choice, and one closed path per giant.
inline constexpr int kMinTotemMarkers = 12;
inline constexpr int kMinSpiderMarkers = 16;
inline constexpr int kMinTrapMarkers = 10;
inline constexpr int kMinSpawnPoints = 6;
inline constexpr int kGiantPathCount = 2;
inline constexpr int kMinGiantPathSegments = 4;
// The widest map on either axis, in world units: the night lays ground tiles over the whole of
// the bounds, so a file with bounds near the coordinate limit would mean billions of them. The
// generator makes maps up to 1000 units wide.
inline constexpr float kMaxMapExtent = 2000.0f;

struct MapBounds {
  Vec2 min, max;
};

struct MapTree {
  Vec2 pos;
  int kind = 0;
  float radius = 0.4f;  // trunk circle collider, world units
  float scale = 1.0f;   // sprite scale
};

// Bushes are decoration: no collider.
struct MapBush {
  Vec2 pos;
  int kind = 0;
  float scale = 1.0f;
};

struct MapRock {
  Vec2 pos;
  int kind = 0;
  float radius = 0.5f;  // circle collider
};

struct MapClearing {
  std::string name;
  Vec2 centre;
  float radius = 5.0f;
};

// A walkable path: a polyline along its middle, kept free of trees and rocks for width / 2.
struct MapTrail {
  float width = 3.5f;
  std::vector<Vec2> points;  // at least 2
};

// A named point: a marker (child of a marker container) or a player spawn point (child of the
// player's spawn parent; its name is also its counter's key in the preference store).
struct MapPoint {
  std::string name;
  Vec2 pos;
};

// The three marker containers the world populator draws from.
struct MapMarkers {
  std::vector<MapPoint> totems;
  std::vector<MapPoint> spiders;
  std::vector<MapPoint> traps;
};

// A closed loop for one giant. control_points: p0 c0 c1 p1 c2 c3 p2 ... 3n points for n
// segments, the last segment running back to p0 (the layout tw::BezierPath takes with closed
// = true). waypoints are the anchors the curve was made through: waypoints[i] ==
// control_points[3 i].
struct GiantPath {
  std::vector<Vec2> waypoints;
  std::vector<Vec2> control_points;
};

struct MapLight {
  Vec2 pos;
  float radius = 6.0f;
  float intensity = 0.2f;
};

struct ForestMap {
  int version = 1;
  long long seed = 0;  // the generator's seed, for the record
  MapBounds bounds;
  std::vector<MapTree> trees;
  std::vector<MapBush> bushes;
  std::vector<MapRock> rocks;
  std::vector<MapClearing> clearings;
  std::vector<MapTrail> trails;
  MapMarkers markers;
  std::vector<MapPoint> spawn_points;
  std::vector<GiantPath> giant_paths;
  std::vector<MapLight> lights;  // optional in the file
};

// Preference keys the game already uses; no spawn point may be named like one of them.
const std::vector<std::string>& reserved_store_keys();

// Reads and checks a map file. On any problem (missing or unreadable file, bad JSON, a missing
// or mistyped field, a number that is not finite, a position outside the bounds, a duplicate or
// empty name, too few markers, spawn points or path segments) returns false, leaves `out`
// untouched and sets `error` to one line that names the file and what is wrong.
bool load_forest_map(const std::string& path, ForestMap& out, std::string& error);
// The same checks on text already read; `origin` names it in the error.
bool parse_forest_map(const std::string& text, const std::string& origin, ForestMap& out, std::string& error);

// The map as JSON text: keys sorted, two-space indent, one tree (bush, point...) per line,
// numbers rounded to 3 decimals. Equal maps give equal text.
std::string forest_map_to_json(const ForestMap& map);

// Where the forest map is looked for: $TW_DATA_DIR/maps/forest.json, then the data folders of
// the runtime's text assets (<exe dir>/data, <exe dir>/../share/totemwood, the source tree),
// then <exe dir>/../data and ./data. The first file that exists wins; when none does, the last
// candidate is returned so the load error names a path. The pointer stays valid until the
// next call.
const char* default_forest_map_path();

}  // namespace tw::content
