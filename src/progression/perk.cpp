/*
 * Supplies the data of a perk, from a JSON file when a good one is found and from built-in values
 * otherwise. load_perk picks the file and hands its text to parse_perk, which checks the fields
 * one by one and leaves the rules between fields to check_perk. The first problem ends the reading
 * with one line of text, which load_perk logs before it falls back. A caller of load_perk
 * therefore gets a perk in either case and no error to handle.
 */
#include "progression/perk.hpp"

#include <cmath>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/text_asset.hpp"

namespace {

using nlohmann::json;

// Indexed by the enum's value, so the order must match Perks. The same spelling is required in a
// file's "perk" field.
constexpr const char* kNames[kPerkCount] = {"Axe", "Eye", "Sprint"};

// The fields of a perk file, in the asset's order; nothing else may appear.
constexpr const char* kFields[] = {"perk",      "maxLevel",      "currentLevel", "costs", "icon",
                                   "baseValue", "benefitValues", "valueText",    "desc"};

// Longest texts a row has room for.
constexpr std::size_t kMaxValueText = 12;
// Compared with size(), which counts bytes: in UTF-8 a letter outside ASCII uses two or more of
// them.
constexpr std::size_t kMaxDesc = 120;
constexpr std::size_t kMaxIconName = 64;

// Accepts integers only, so 5.0 is refused. On failure out may already hold the rejected number,
// so callers use it only after a true result. hi must not be negative, because it is cast to
// unsigned for the comparison.
bool whole(const json& v, long long lo, long long hi, long long& out) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    // Compared while still unsigned: a number too big for long long could turn negative in the
    // cast and be judged wrongly.
    if (u > static_cast<unsigned long long>(hi)) return false;
    out = static_cast<long long>(u);
  } else {
    out = v.get<long long>();
  }
  return out >= lo && out <= hi;
}

// Collects the first problem with the origin in front.
struct Reader {
  const std::string& origin;
  std::string& error;
  // Returns false so that a check can report and leave in one statement. Leaving at once is what
  // keeps the first problem from being overwritten.
  bool fail(const std::string& what) {
    error = origin + ": " + what;
    return false;
  }
};

bool read(const json& root, const std::string& origin, Perks expected, Perk& out, std::string& error) {
  Reader r{origin, error};
  if (!root.is_object()) return r.fail("expected an object, found " + std::string(root.type_name()));
  const std::set<std::string> known(std::begin(kFields), std::end(kFields));
  for (auto it = root.begin(); it != root.end(); ++it)
    if (!known.count(it.key())) return r.fail("unknown field \"" + it.key() + "\"");
  // Has to come before the reads below: indexing a const JSON object with a key it lacks is
  // undefined behaviour in this library, not an error that can be caught.
  for (const char* f : kFields)
    if (!root.contains(f)) return r.fail(std::string("missing field \"") + f + "\"");

  // Filled locally and moved to out at the very end, so a file that fails halfway leaves the
  // caller's perk untouched.
  Perk p;
  const json& perk = root["perk"];
  if (!perk.is_string()) return r.fail("perk: expected a text, found " + std::string(perk.type_name()));
  // Catches files with swapped contents, such as an axe file whose "perk" says "Eye".
  if (perk.get<std::string>() != perk_name(expected))
    return r.fail("perk: \"" + perk.get<std::string>() + "\" where \"" + perk_name(expected) + "\" belongs");
  p.perk = expected;

  long long n = 0;
  if (!whole(root["maxLevel"], 1, kPerkMaxLevelLimit, n))
    return r.fail("maxLevel: expected a whole number in 1.." + std::to_string(kPerkMaxLevelLimit));
  p.maxLevel = static_cast<unsigned>(n);
  // Level 0 is accepted here, unlike for maxLevel, and the value is not compared with maxLevel.
  if (!whole(root["currentLevel"], 0, kPerkMaxLevelLimit, n))
    return r.fail("currentLevel: expected a whole number in 0.." + std::to_string(kPerkMaxLevelLimit));
  p.currentLevel = static_cast<unsigned>(n);

  const json& costs = root["costs"];
  if (!costs.is_array()) return r.fail("costs: expected a list, found " + std::string(costs.type_name()));
  for (std::size_t i = 0; i < costs.size(); ++i) {
    if (!whole(costs[i], 0, kPerkCostLimit, n))
      return r.fail("costs[" + std::to_string(i) + "]: expected a whole number in 0.." +
                    std::to_string(kPerkCostLimit));
    p.costs.push_back(static_cast<unsigned>(n));
  }

  const json& icon = root["icon"];
  if (!icon.is_string() || icon.get<std::string>().empty() || icon.get<std::string>().size() > kMaxIconName)
    return r.fail("icon: expected the name of a sprite");
  p.iconName = icon.get<std::string>();

  const json& base = root["baseValue"];
  // The type test stands first because get would throw on a text. The limit of 1e6 applies to both
  // signs and keeps the value well within a float's range.
  if (!base.is_number() || !std::isfinite(base.get<double>()) || std::fabs(base.get<double>()) > 1e6)
    return r.fail("baseValue: expected a finite number");
  p.baseValue = base.get<float>();

  const json& bonus = root["benefitValues"];
  if (!bonus.is_array()) return r.fail("benefitValues: expected a list, found " + std::string(bonus.type_name()));
  for (std::size_t i = 0; i < bonus.size(); ++i) {
    if (!bonus[i].is_number()) return r.fail("benefitValues[" + std::to_string(i) + "]: expected a number");
    // Only the type is tested here; sign, size and the number of bonuses are left to check_perk.
    p.benefitValues.push_back(static_cast<float>(bonus[i].get<double>()));
  }

  const json& unit = root["valueText"];
  if (!unit.is_string() || unit.get<std::string>().size() > kMaxValueText)
    return r.fail("valueText: expected a text of at most " + std::to_string(kMaxValueText) + " bytes");
  p.valueText = unit.get<std::string>();
  const json& desc = root["desc"];
  if (!desc.is_string() || desc.get<std::string>().size() > kMaxDesc)
    return r.fail("desc: expected a text of at most " + std::to_string(kMaxDesc) + " bytes");
  p.desc = desc.get<std::string>();

  // Runs last because it compares the list lengths with maxLevel, which needs all of them read.
  if (std::string why = check_perk(p); !why.empty()) return r.fail(why);
  out = std::move(p);
  return true;
}

}  // namespace

const char* perk_name(Perks p) {
  const auto i = static_cast<int>(p);
  // A value cast from outside the enum gives "?" instead of reading past the table.
  return i >= 0 && i < kPerkCount ? kNames[i] : "?";
}

const std::vector<std::string>& EnumNames<Perks>::get() {
  static const std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  return names;
}

// Look up with find: at() would throw for Sprint. The map is filled during static initialisation,
// so static initialisers in other source files cannot count on it being ready.
const std::map<Perks, std::string> PerkData::PerkDict = {
    {Perks::Axe, "your primary weapon"},
    {Perks::Eye, "points to next totem for: "},
};

std::string check_perk(const Perk& p) {
  // Tested first because maxLevel is unsigned: at 0, the maxLevel - 1 below would wrap round to a
  // huge number. A maxLevel of 5 then needs 4 costs and 5 bonuses.
  if (p.maxLevel < 1 || p.maxLevel > kPerkMaxLevelLimit)
    return "maxLevel " + std::to_string(p.maxLevel) + " is outside 1.." + std::to_string(kPerkMaxLevelLimit);
  if (p.costs.size() != p.maxLevel - 1)
    return "costs: " + std::to_string(p.costs.size()) + " prices for " + std::to_string(p.maxLevel) +
           " levels (one per level after the first)";
  for (unsigned c : p.costs)
    if (c > kPerkCostLimit) return "costs: " + std::to_string(c) + " is above " + std::to_string(kPerkCostLimit);
  if (p.benefitValues.size() != p.maxLevel)
    return "benefitValues: " + std::to_string(p.benefitValues.size()) + " bonuses for " + std::to_string(p.maxLevel) +
           " levels (one per level)";
  // The night ignores a bonus of 0 or less, so such a level would be paid for and do nothing.
  for (float v : p.benefitValues)
    if (!std::isfinite(v) || !(v > 0) || v > 1e6f) return "benefitValues: each bonus must be above 0 and finite";
  return {};
}

Perk builtin_perk(Perks which) {
  Perk p;
  p.perk = which;
  // The lists below are sized for this: four prices and five bonuses. Changing it means changing
  // them in every case, since load_perk returns these values without running check_perk. For Axe,
  // costs[0] = 10 buys level 2, whose bonus is 1.15.
  p.maxLevel = 5;
  p.currentLevel = 1;
  switch (which) {
    case Perks::Axe:
      // Attack speed: 1 is the weapon's own pace.
      p.costs = {10, 20, 35, 55};
      p.baseValue = 1.0f;
      p.benefitValues = {1.0f, 1.15f, 1.3f, 1.5f, 1.75f};
      p.valueText = "x";
      p.desc = "Your weapon swings faster";
      p.iconName = "hud_attack";
      break;
    case Perks::Eye:
      // Seconds the eye points on top of its own showing time.
      p.costs = {8, 16, 28, 45};
      p.baseValue = 2.0f;
      p.benefitValues = {2.0f, 4.0f, 6.0f, 9.0f, 12.0f};
      p.valueText = " s";
      p.desc = "The eye points the way for longer";
      p.iconName = "hud_eye";
      break;
    case Perks::Sprint:
      // The walking speed multiplier while sprinting.
      p.costs = {12, 24, 40, 60};
      p.baseValue = 1.5f;
      p.benefitValues = {1.5f, 1.65f, 1.8f, 2.0f, 2.2f};
      p.valueText = "x";
      p.desc = "You run faster while the bar lasts";
      p.iconName = "hud_sprint";
      break;
  }
  return p;
}

std::string perk_file_name(Perks p) {
  // Without a default label, compilers that warn about unhandled enum values can point out a perk
  // added later. The return after the switch serves values outside the enum.
  switch (p) {
    case Perks::Axe: return "perks/axe.json";
    case Perks::Eye: return "perks/eye.json";
    case Perks::Sprint: return "perks/sprint.json";
  }
  return "perks/unknown.json";
}

bool parse_perk(const std::string& text, const std::string& origin, Perks expected, Perk& out, std::string& error) {
  // The false turns exceptions off, so malformed text comes back as a discarded value that the
  // next line tests.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = origin + ": not valid JSON";
    return false;
  }
  try {
    return read(root, origin, expected, out, error);
  } catch (const json::exception& e) {  // every type is tested before it is read; a slip lands here
    error = origin + ": " + e.what();
    return false;
  }
}

Perk load_perk(Perks p) {
  const std::string name = perk_file_name(p);
  tw::FileSystem& fs = tw::real_file_system();
  std::string text, path, error;
  bool found = false;
  // Folder order is priority. The first folder where the file is not missing decides: if that copy
  // is unreadable or damaged, later folders are not tried and the built-in values are used.
  for (const std::string& dir : tw::text_asset_dirs()) {
    path = dir + "/" + name;
    tw::ReadStatus status = fs.read_file(path, text);
    if (status == tw::ReadStatus::Missing) continue;
    found = true;
    if (status == tw::ReadStatus::Failed) error = path + ": cannot be read";
    // Leaves path at the file that was found, so parse errors name the right one.
    break;
  }
  Perk out;
  if (!found) error = "data/" + name + ": file not found";
  else if (error.empty() && parse_perk(text, path, p, out, error)) return out;
  tw::log_error("Perk data " + error + "; using the built-in " + perk_name(p) + " values");
  return builtin_perk(p);
}
