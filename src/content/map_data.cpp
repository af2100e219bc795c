/*
 * Turns the text of a forest map into a checked ForestMap, and a ForestMap back into text. Reading
 * runs from load_forest_map, which fetches the text, to parse_forest_map, which builds the JSON
 * tree, to parse_map, which walks it through a Reader that checks values as they are stored. The
 * walk keeps a fixed order, since positions are compared with bounds read earlier, and stops at
 * the first problem. It fills a fresh map that reaches the caller only when everything has passed.
 * Writing builds a separate tree with rounded numbers and lays it out so that small items stay on
 * one line.
 */
#include "content/map_data.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "content/json_tree.hpp"
#include "platform/core/files.hpp"
#include "platform/core/text_asset.hpp"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace tw::content {

namespace {

using nlohmann::json;   // for writing
using Node = JsonNode;  // for reading

// Positions may sit this far outside the bounds (rounding in the file).
constexpr float kBoundsSlack = 0.01f;
// Anything bigger is a broken file, not a forest; also keeps every value well inside float.
constexpr double kMaxCoordinate = 1.0e6;
// Also the limit for scales and trail widths; a light's intensity has its own limit of 10.
constexpr float kMaxRadius = 100.0f;

// Declared ahead because Reader's messages use it before its definition further down.
std::string fmt(double v);

// Where a value sits in the file ("trees[3].pos[0]"), spelt out only when a message needs it:
// reading a good file builds no text. A path refers to its parent, so it lives no longer.
class Path {
 public:
  // Keeps only the pointer, so the text must outlive the path, as a literal does.
  Path(const char* text) : text_(text) {}                 // NOLINT(google-explicit-constructor): a literal is a path
  // Points into the string without copying it. A temporary such as at(where, i) + ".name" works as
  // an argument, since it lives until the call is over, but a Path variable made from one would
  // dangle.
  Path(const std::string& text) : text_(text.c_str()) {}  // NOLINT(google-explicit-constructor)
  // "where.key", or "key" alone under an empty path.
  Path key(const char* k) const { return Path(this, k, 0); }
  // "where[i]".
  Path index(std::size_t i) const { return Path(this, nullptr, i); }
  // Goes up to the root first and appends on the way back. For trees[3].pos[0] the steps add
  // "trees", "[3]", ".pos" and "[0]" in turn. An empty root adds no dot, so a key under it reads
  // "trees" and not ".trees".
  std::string str() const {
    if (!parent_) return text_;
    std::string s = parent_->str();
    if (text_) return s.empty() ? std::string(text_) : s.append(".").append(text_);
    return s.append("[").append(std::to_string(index_)).append("]");
  }

 private:
  // A null key marks an index step, which is how str() tells the two kinds apart. The parent is
  // held by address.
  Path(const Path* parent, const char* key, std::size_t i) : parent_(parent), text_(key), index_(i) {}
  const Path* parent_ = nullptr;
  const char* text_ = nullptr;
  std::size_t index_ = 0;
};

// Collects the first problem; every reader returns false once it is set.
class Reader {
 public:
  // Both strings are held by reference and must outlive the reader.
  Reader(const std::string& origin, std::string& error) : origin_(origin), error_(error) {}

  // Returns false every time, so a caller can return its result directly. A second call would
  // overwrite the message, so callers have to stop as soon as one read fails.
  bool fail(const Path& at, const std::string& what) {
    const std::string where = at.str();
    error_ = origin_ + ": " + (where.empty() ? what : where + ": " + what);
    return false;
  }

  // The error names the object that lacks the key, as in trees[3]: missing field "pos". A key
  // whose value is null counts as present and is refused by the type check that follows.
  const Node* field(const Node& obj, const char* key, const Path& where) {
    const Node* v = obj.find(key);
    if (!v) fail(where, std::string("missing field \"") + key + "\"");
    return v;
  }

  bool number(const Node& v, const Path& where, float& out) {
    if (!v.is_number()) return fail(where, "expected a number, found " + std::string(v.type_name()));
    double d = v.number;
    // Checked as a double, before the cast, so the narrowing to float cannot overflow. The range
    // test alone would let a NaN through, because comparing with NaN gives false.
    if (!std::isfinite(d) || std::fabs(d) > kMaxCoordinate) return fail(where, "not a finite number in range");
    out = static_cast<float>(d);
    return true;
  }

  // When the field is missing, && stops before the null pointer is used, and the message from
  // field() stands.
  bool number_field(const Node& obj, const char* key, const Path& where, float& out) {
    const Node* v = field(obj, key, where);
    return v && number(*v, where.key(key), out);
  }

  bool positive_field(const Node& obj, const char* key, const Path& where, float& out, float max) {
    if (!number_field(obj, key, where, out)) return false;
    // The test is on the float, so a tiny positive number that rounds to 0 as a float is refused
    // too. By then out has already been written; a caller must not use it after a failure.
    if (!(out > 0.0f) || out > max) return fail(where.key(key), "must be above 0 and at most " + fmt(max));
    return true;
  }

  // Both ends of the range are allowed. A number the parser marked as Float is refused even when
  // its value is whole.
  bool int_field(const Node& obj, const char* key, const Path& where, int lo, int hi, int& out) {
    const Node* v = field(obj, key, where);
    if (!v) return false;
    if (!v->is_number_integer())
      return fail(where.key(key), "expected a whole number, found " + std::string(v->type_name()));
    // Compared as long long, so the cast to int below cannot lose anything. A value that wrapped
    // to a negative number while being parsed falls below the lower limits used here, 0 and 1.
    long long n = v->integer;
    if (n < lo || n > hi)
      return fail(where.key(key), std::to_string(n) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    out = static_cast<int>(n);
    return true;
  }

  // Exactly two numbers; a third is an error, not ignored. If y is bad, x has already been stored.
  bool point(const Node& v, const Path& where, Vec2& out) {
    if (!v.is_array() || v.size() != 2) return fail(where, "expected a point [x, y]");
    return number(v[0], where.index(0), out.x) && number(v[1], where.index(1), out.y);
  }

  // A point that must lie inside the map's bounds.
  bool inside(const Node& v, const Path& where, const MapBounds& b, Vec2& out) {
    if (!point(v, where, out)) return false;
    // The edges count as inside, and the slack widens them: with a maximum of 100, 100.005 passes
    // and 100.02 does not. A point inside the slack is kept as read, not moved back to the edge.
    if (out.x < b.min.x - kBoundsSlack || out.x > b.max.x + kBoundsSlack || out.y < b.min.y - kBoundsSlack ||
        out.y > b.max.y + kBoundsSlack) {
      // Appended, not added up: GCC 12 warns falsely on a chain of additions here.
      std::string what = "(";
      what.append(fmt(out.x)).append(", ").append(fmt(out.y)).append(") is outside the map's bounds");
      return fail(where, what);
    }
    return true;
  }

  bool inside_field(const Node& obj, const char* key, const Path& where, const MapBounds& b, Vec2& out) {
    const Node* v = field(obj, key, where);
    return v && inside(*v, where.key(key), b, out);
  }

  // Null means the error is already set. An empty array passes; callers that need a minimum count
  // check it themselves.
  const Node* array_field(const Node& obj, const char* key, const Path& where) {
    const Node* v = field(obj, key, where);
    if (!v) return nullptr;
    if (!v->is_array()) {
      fail(where.key(key), "expected an array, found " + std::string(v->type_name()));
      return nullptr;
    }
    return v;
  }

  bool object(const Node& v, const Path& where) {
    return v.is_object() || fail(where, "expected an object, found " + std::string(v.type_name()));
  }

 private:
  const std::string& origin_;
  std::string& error_;
};

// Short number text for messages ("12.5", not "12.500000").
std::string fmt(double v) {
  // %g keeps six significant digits, so 32 bytes are ample, and a message may show a rounded
  // value: 123.4567 prints as 123.457.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Builds text at once, unlike Path, so it is called only when a message is needed.
std::string at(const std::string& list, std::size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Replaces what out held. After a failure it contains the points read so far. The number of points
// is left to the caller, because trails and giant paths have different rules.
bool read_points(Reader& r, const Node& obj, const char* key, const Path& where, const MapBounds& b,
                 std::vector<Vec2>& out) {
  const Node* arr = r.array_field(obj, key, where);
  if (!arr) return false;
  // A named variable, because the path made by index() in the loop points back to it.
  const Path name = where.key(key);
  out.clear();
  for (std::size_t i = 0; i < arr->size(); ++i) {
    Vec2 p;
    if (!r.inside((*arr)[i], name.index(i), b, p)) return false;
    out.push_back(p);
  }
  return true;
}

// A list of {name, pos}; names are checked for uniqueness across the whole map by the caller.
bool read_named(Reader& r, const Node& obj, const char* key, const Path& where, const MapBounds& b,
                std::vector<MapPoint>& out) {
  const Node* arr = r.array_field(obj, key, where);
  if (!arr) return false;
  const Path list = where.key(key);
  out.clear();
  for (std::size_t i = 0; i < arr->size(); ++i) {
    const Node& e = (*arr)[i];
    const Path w = list.index(i);
    if (!r.object(e, w)) return false;
    const Node* name = r.field(e, "name", w);
    if (!name) return false;
    // The type is checked before text is used, since text has a meaning only for a String.
    if (!name->is_string()) return r.fail(w.key("name"), "expected a string");
    MapPoint p;
    p.name = name->text;
    if (p.name.empty()) return r.fail(w.key("name"), "empty name");
    if (!r.inside_field(e, "pos", w, b, p.pos)) return false;
    out.push_back(std::move(p));
  }
  return true;
}

// Counts that are too high are fine; only a shortage is an error.
bool at_least(Reader& r, const char* where, std::size_t have, int need, const char* what) {
  if (have >= static_cast<std::size_t>(need)) return true;
  return r.fail(where, std::to_string(have) + " " + what + ", at least " + std::to_string(need) + " needed");
}

// Expects an empty map, because most lists are filled with push_back. On failure the map is left
// half filled and must be thrown away.
bool parse_map(const Node& root, Reader& r, ForestMap& m) {
  if (!r.object(root, "top level")) return false;

  int version = 0;
  // Lower and upper limit are both 1, so a file of any other version is refused before its layout
  // is read.
  if (!r.int_field(root, "version", "top level", 1, 1, version)) return false;
  m.version = version;
  if (const Node* seed = r.field(root, "seed", "top level"); !seed) {
    return false;
  } else if (!seed->is_number_integer()) {
    return r.fail("seed", "expected a whole number");
  } else {
    m.seed = seed->integer;
  }

  const Node* bounds = r.field(root, "bounds", "top level");
  if (!bounds || !r.object(*bounds, "bounds")) return false;
  {
    // max is looked up only when min was found. Otherwise a missing max would overwrite the
    // message about min.
    const Node* mn = r.field(*bounds, "min", "bounds");
    const Node* mx = mn ? r.field(*bounds, "max", "bounds") : nullptr;
    // Read with point(), not inside(), as there are no bounds to compare with yet.
    if (!mx || !r.point(*mn, "bounds.min", m.bounds.min) || !r.point(*mx, "bounds.max", m.bounds.max)) return false;
    if (!(m.bounds.min.x < m.bounds.max.x && m.bounds.min.y < m.bounds.max.y))
      return r.fail("bounds", "min must be below max on both axes");
    if (m.bounds.max.x - m.bounds.min.x > kMaxMapExtent || m.bounds.max.y - m.bounds.min.y > kMaxMapExtent)
      return r.fail("bounds", "wider than " + fmt(kMaxMapExtent) + " units");
  }
  // From here on the bounds are final, and each position read below is tested against them.
  const MapBounds& b = m.bounds;

  const Node* trees = r.array_field(root, "trees", "");
  if (!trees) return false;
  for (std::size_t i = 0; i < trees->size(); ++i) {
    const Node& e = (*trees)[i];
    // list has to be a variable of its own: w keeps its address, and a temporary would be gone
    // after the declaration of w.
    const Path list = "trees";
    const Path w = list.index(i);
    MapTree t;
    // The checks run from left to right and stop at the first that fails, so the object test
    // protects the field lookups and the first error is the one reported.
    if (!r.object(e, w) || !r.inside_field(e, "pos", w, b, t.pos) ||
        !r.int_field(e, "kind", w, 0, kTreeKinds - 1, t.kind) ||
        !r.positive_field(e, "radius", w, t.radius, kMaxRadius) ||
        !r.positive_field(e, "scale", w, t.scale, kMaxRadius))
      return false;
    m.trees.push_back(t);
  }

  const Node* bushes = r.array_field(root, "bushes", "");
  if (!bushes) return false;
  for (std::size_t i = 0; i < bushes->size(); ++i) {
    const Node& e = (*bushes)[i];
    const Path list = "bushes";
    const Path w = list.index(i);
    MapBush t;
    if (!r.object(e, w) || !r.inside_field(e, "pos", w, b, t.pos) ||
        !r.int_field(e, "kind", w, 0, kBushKinds - 1, t.kind) || !r.positive_field(e, "scale", w, t.scale, kMaxRadius))
      return false;
    m.bushes.push_back(t);
  }

  const Node* rocks = r.array_field(root, "rocks", "");
  if (!rocks) return false;
  for (std::size_t i = 0; i < rocks->size(); ++i) {
    const Node& e = (*rocks)[i];
    const Path list = "rocks";
    const Path w = list.index(i);
    MapRock t;
    if (!r.object(e, w) || !r.inside_field(e, "pos", w, b, t.pos) ||
        !r.int_field(e, "kind", w, 0, kRockKinds - 1, t.kind) ||
        !r.positive_field(e, "radius", w, t.radius, kMaxRadius))
      return false;
    m.rocks.push_back(t);
  }

  const Node* clearings = r.array_field(root, "clearings", "");
  if (!clearings) return false;
  for (std::size_t i = 0; i < clearings->size(); ++i) {
    const Node& e = (*clearings)[i];
    const Path list = "clearings";
    const Path w = list.index(i);
    MapClearing c;
    if (!r.object(e, w) || !r.inside_field(e, "centre", w, b, c.centre) ||
        !r.positive_field(e, "radius", w, c.radius, kMaxRadius))
      return false;
    // Unlike marker names, a clearing's name may be empty or repeated. Only the centre is tested
    // against the bounds, so the circle itself may reach past them.
    const Node* name = r.field(e, "name", w);
    if (!name) return false;
    if (!name->is_string()) return r.fail(w.key("name"), "expected a string");
    c.name = name->text;
    m.clearings.push_back(std::move(c));
  }

  const Node* trails = r.array_field(root, "trails", "");
  if (!trails) return false;
  for (std::size_t i = 0; i < trails->size(); ++i) {
    const Node& e = (*trails)[i];
    const Path list = "trails";
    const Path w = list.index(i);
    MapTrail t;
    if (!r.object(e, w) || !r.positive_field(e, "width", w, t.width, kMaxRadius) ||
        !read_points(r, e, "points", w, b, t.points))
      return false;
    // One point makes no segment, so there would be nothing to walk along.
    if (t.points.size() < 2) return r.fail(w.key("points"), "a trail needs at least 2 points");
    m.trails.push_back(std::move(t));
  }

  const Node* markers = r.field(root, "markers", "top level");
  if (!markers || !r.object(*markers, "markers")) return false;
  if (!read_named(r, *markers, "totems", "markers", b, m.markers.totems) ||
      !read_named(r, *markers, "spiders", "markers", b, m.markers.spiders) ||
      !read_named(r, *markers, "traps", "markers", b, m.markers.traps))
    return false;
  if (!at_least(r, "markers.totems", m.markers.totems.size(), kMinTotemMarkers, "totem markers") ||
      !at_least(r, "markers.spiders", m.markers.spiders.size(), kMinSpiderMarkers, "spider markers") ||
      !at_least(r, "markers.traps", m.markers.traps.size(), kMinTrapMarkers, "trap markers"))
    return false;

  if (!read_named(r, root, "spawnPoints", "", b, m.spawn_points)) return false;
  if (!at_least(r, "spawnPoints", m.spawn_points.size(), kMinSpawnPoints, "spawn points")) return false;

  // Every marker and spawn point becomes a scene object under a shared parent, and spawn point
  // names are store keys: one name, one thing.
  {
    // One set for all four lists, so a name used by a totem is also taken for traps and spawn
    // points. The error points at the second use.
    std::set<std::string> seen;
    auto check = [&](const std::vector<MapPoint>& list, const std::string& where) {
      for (std::size_t i = 0; i < list.size(); ++i)
        if (!seen.insert(list[i].name).second)
          return r.fail(at(where, i) + ".name", "\"" + list[i].name + "\" is used twice");
      return true;
    };
    if (!check(m.markers.totems, "markers.totems") || !check(m.markers.spiders, "markers.spiders") ||
        !check(m.markers.traps, "markers.traps") || !check(m.spawn_points, "spawnPoints"))
      return false;
    // Only spawn points are compared with the reserved keys; a marker may carry such a name.
    for (std::size_t i = 0; i < m.spawn_points.size(); ++i)
      for (const std::string& key : reserved_store_keys())
        if (m.spawn_points[i].name == key)
          return r.fail(at("spawnPoints", i) + ".name", "\"" + key + "\" is already a preference key of the game");
  }

  const Node* paths = r.array_field(root, "giantPaths", "");
  if (!paths) return false;
  if (paths->size() != static_cast<std::size_t>(kGiantPathCount))
    return r.fail("giantPaths", std::to_string(paths->size()) + " paths, expected " + std::to_string(kGiantPathCount));
  for (std::size_t i = 0; i < paths->size(); ++i) {
    const Node& e = (*paths)[i];
    const Path list = "giantPaths";
    const Path w = list.index(i);
    GiantPath p;
    if (!r.object(e, w) || !read_points(r, e, "waypoints", w, b, p.waypoints) ||
        !read_points(r, e, "controlPoints", w, b, p.control_points))
      return false;
    // Each segment stores its anchor and two handles, and the end is the next anchor. So 12
    // control points are 4 segments and need 4 waypoints, while 13 are refused. Zero points pass
    // the division test but fail the minimum.
    const std::size_t n = p.control_points.size();
    if (n % 3 != 0) return r.fail(w.key("controlPoints"), std::to_string(n) + " points is not 3 per segment");
    if (n / 3 < static_cast<std::size_t>(kMinGiantPathSegments))
      return r.fail(w.key("controlPoints"),
                    std::to_string(n / 3) + " segments, at least " + std::to_string(kMinGiantPathSegments) + " needed");
    if (p.waypoints.size() != n / 3)
      return r.fail(w.key("waypoints"),
                    std::to_string(p.waypoints.size()) + " waypoints for " + std::to_string(n / 3) + " segments");
    // Waypoint 2 has to match controlPoints[6], and so on. The small tolerance leaves room for the
    // rounding of the written numbers.
    for (std::size_t k = 0; k < p.waypoints.size(); ++k)
      if (Vec2::distance(p.waypoints[k], p.control_points[3 * k]) > 0.01f)
        return r.fail(w.key("waypoints").index(k), "is not the anchor controlPoints[" + std::to_string(3 * k) + "]");
    m.giant_paths.push_back(std::move(p));
  }

  // Lights are optional.
  if (root.find("lights")) {
    // A lights key that is present must hold an array; even null is an error.
    const Node* lights = r.array_field(root, "lights", "");
    if (!lights) return false;
    for (std::size_t i = 0; i < lights->size(); ++i) {
      const Node& e = (*lights)[i];
      const Path list = "lights";
      const Path w = list.index(i);
      MapLight l;
      if (!r.object(e, w) || !r.inside_field(e, "pos", w, b, l.pos) ||
          !r.positive_field(e, "radius", w, l.radius, kMaxRadius) ||
          !r.positive_field(e, "intensity", w, l.intensity, 10.0f))
        return false;
      m.lights.push_back(l);
    }
  }
  return true;
}

// Rounded to 3 decimals; -0 written as 0 so equal maps give equal text.
json num(float v) {
  // Widened first, so that the float 0.1, really 0.10000000149, becomes exactly the double nearest
  // to 0.1 and prints as 0.1.
  double d = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
  // -0.0004 rounds to -0, which compares equal to 0 and is replaced by plain 0 here.
  if (d == 0.0) d = 0.0;
  return d;
}
json pt(Vec2 p) { return json::array({num(p.x), num(p.y)}); }
json pts(const std::vector<Vec2>& v) {
  // Starts as an array, not as a default value, so that an empty list is written as [] and not as
  // null, which the reader would refuse.
  json a = json::array();
  for (Vec2 p : v) a.push_back(pt(p));
  return a;
}
json named(const std::vector<MapPoint>& v) {
  json a = json::array();
  // A braced list of pairs that each begin with a string becomes a JSON object.
  for (const MapPoint& p : v) a.push_back({{"name", p.name}, {"pos", pt(p.pos)}});
  return a;
}

// Pretty, but anything that fits on a line (a tree, a point, the bounds) stays on one.
void write_value(const json& v, int depth, std::string& out) {
  constexpr std::size_t kInlineWidth = 100;
  std::string flat = v.dump();
  // The top level is opened up whatever its length. Deeper values are measured without their key
  // and indent, so a line can be somewhat longer than the limit. Empty containers are written as
  // {} or [].
  if (!v.is_structured() || v.empty() || (depth > 0 && flat.size() <= kInlineWidth)) {
    out += flat;
    return;
  }
  const std::string pad(static_cast<std::size_t>(2 * (depth + 1)), ' ');
  out += v.is_object() ? "{\n" : "[\n";
  bool first = true;
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      // The key goes through dump() to get its quotes and escapes.
      out += pad + json(it.key()).dump() + ": ";
      write_value(it.value(), depth + 1, out);
    }
  } else {
    for (const json& e : v) {
      if (!first) out += ",\n";
      first = false;
      out += pad;
      write_value(e, depth + 1, out);
    }
  }
  // The closing bracket goes back to this value's own depth. No newline follows, so the caller can
  // still add a comma.
  out += '\n';
  out.append(static_cast<std::size_t>(2 * depth), ' ');
  out += v.is_object() ? '}' : ']';
}

// Empty when the link cannot be read or the platform is not Linux; the caller then leaves this
// folder out.
std::string executable_dir() {
#if defined(__linux__)
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminating zero, so the string is built from the returned length.
  if (n > 0) return parent_dir(std::string(buf, static_cast<std::size_t>(n)));
#endif
  return {};
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference can be stored. The
// comparison in parse_map is exact: "Level" is taken, "level" is not.
const std::vector<std::string>& reserved_store_keys() {
  static const std::vector<std::string> keys = {"Level",    "Souls",    "DogsKilled", "deathScene", "Started",
                                                "fps",      "PFx",      "Axe",        "Eye",        "Sprint",
                                                "Axebonus", "Eyebonus", "Sprintbonus"};
  return keys;
}

bool parse_forest_map(const std::string& text, const std::string& origin, ForestMap& out, std::string& error) {
  JsonDocument doc;
  if (!doc.parse(text)) {
    error = origin + ": not valid JSON";
    return false;
  }
  // A reference into doc, which therefore has to live until parse_map is done.
  const Node& root = doc.root();
  Reader r(origin, error);
  // Filled apart from out, so a failure leaves the caller's map as it was.
  ForestMap m;
  if (!parse_map(root, r, m)) return false;
  out = std::move(m);
  return true;
}

bool load_forest_map(const std::string& path, ForestMap& out, std::string& error) {
  std::string text;
  switch (real_file_system().read_file(path, text)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: error = path + ": file not found"; return false;
    case ReadStatus::Failed: error = path + ": cannot be read"; return false;
  }
  return parse_forest_map(text, path, out, error);
}

std::string forest_map_to_json(const ForestMap& m) {
  json root = json::object();
  root["version"] = m.version;
  root["seed"] = m.seed;
  root["bounds"] = {{"min", pt(m.bounds.min)}, {"max", pt(m.bounds.max)}};
  // This reference, like those below, stays valid while more keys are added, because the object is
  // a std::map whose nodes do not move. The map also sorts the keys, whatever the order here.
  json& trees = root["trees"] = json::array();
  for (const MapTree& t : m.trees)
    trees.push_back({{"pos", pt(t.pos)}, {"kind", t.kind}, {"radius", num(t.radius)}, {"scale", num(t.scale)}});
  json& bushes = root["bushes"] = json::array();
  for (const MapBush& t : m.bushes) bushes.push_back({{"pos", pt(t.pos)}, {"kind", t.kind}, {"scale", num(t.scale)}});
  json& rocks = root["rocks"] = json::array();
  for (const MapRock& t : m.rocks) rocks.push_back({{"pos", pt(t.pos)}, {"kind", t.kind}, {"radius", num(t.radius)}});
  json& clearings = root["clearings"] = json::array();
  for (const MapClearing& c : m.clearings)
    clearings.push_back({{"name", c.name}, {"centre", pt(c.centre)}, {"radius", num(c.radius)}});
  json& trails = root["trails"] = json::array();
  for (const MapTrail& t : m.trails) trails.push_back({{"width", num(t.width)}, {"points", pts(t.points)}});
  root["markers"] = {
      {"totems", named(m.markers.totems)}, {"spiders", named(m.markers.spiders)}, {"traps", named(m.markers.traps)}};
  root["spawnPoints"] = named(m.spawn_points);
  json& paths = root["giantPaths"] = json::array();
  for (const GiantPath& p : m.giant_paths)
    paths.push_back({{"waypoints", pts(p.waypoints)}, {"controlPoints", pts(p.control_points)}});
  // Written even when there are none; an empty array reads back as no lights.
  json& lights = root["lights"] = json::array();
  for (const MapLight& l : m.lights)
    lights.push_back({{"pos", pt(l.pos)}, {"radius", num(l.radius)}, {"intensity", num(l.intensity)}});

  std::string out;
  write_value(root, 0, out);
  out += "\n";
  return out;
}

const char* default_forest_map_path() {
  // Static so that the returned pointer outlives the call. The next call assigns to it again.
  static std::string chosen;
  std::vector<std::string> dirs = text_asset_dirs();
  const std::string exe = executable_dir();
  if (!exe.empty()) dirs.push_back(exe + "/../data");
  // Added without a condition, so the loop runs at least once and chosen is not empty when no file
  // exists.
  dirs.push_back("data");
  FileSystem& fs = real_file_system();
  for (const std::string& dir : dirs) {
    chosen = dir + "/maps/forest.json";
    if (fs.exists(chosen)) return chosen.c_str();
  }
  return chosen.c_str();
}

}  // namespace tw::content
