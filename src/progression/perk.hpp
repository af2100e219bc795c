#pragma once
// The three perks the shop sells, and their data assets: price of each level, the bonus each
// level gives, the texts of the shop's row. The assets are data files (data/perks/*.json),
// read when the home is built; a missing or damaged file falls back to the values built in
// here, which are the same numbers.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/sprite.hpp"

// The names, in this order, are the perks' store keys: the level under the name, the bonus
// under the name + "bonus".
enum class Perks { Axe, Eye, Sprint };
inline constexpr int kPerkCount = 3;

// "Axe", "Eye", "Sprint".
const char* perk_name(Perks p);
// The names of every value, in declaration order. ParseEnum works over this list.
template <class T>
struct EnumNames;
template <>
struct EnumNames<Perks> {
  static const std::vector<std::string>& get();
};

// One perk's data asset. Levels run from 1 to maxLevel: costs[L - 1] buys level L + 1 and
// benefitValues[L - 1] is the bonus at level L. check_perk() holds the sizes to that.
struct Perk {
  Perks perk = Perks::Axe;
  unsigned maxLevel = 1;
  unsigned currentLevel = 1;  // carried; the levels themselves live in the store
  std::vector<unsigned> costs;
  tw::SpriteRef icon;
  float baseValue = 0;  // carried; the shop does not read it
  std::vector<float> benefitValues;
  std::string valueText;  // written right after the bonus number: a unit
  std::string desc;
  std::string iconName;  // the sprite the data names; the scene turns it into `icon`
};

// Descriptions of the weapon and the eye, filled once. No entry for the sprint.
class PerkData {
 public:
  static const std::map<Perks, std::string> PerkDict;
};

// Top level and price limits a data file must keep within.
inline constexpr unsigned kPerkMaxLevelLimit = 50;
inline constexpr unsigned kPerkCostLimit = 1000000;

// Empty when the asset can be shown and bought: 1 <= maxLevel <= 50, maxLevel - 1 costs of at
// most a million, maxLevel bonuses above 0 and finite. Otherwise what is wrong, in one line.
std::string check_perk(const Perk& p);

// The values the game ships with (and what a damaged file is replaced by). No icon: the scene
// sets it from iconName.
Perk builtin_perk(Perks p);

// "perks/axe.json", "perks/eye.json", "perks/sprint.json": where the asset lives in the data
// folder.
std::string perk_file_name(Perks p);

// Reads a perk asset from JSON text. Every field is required and checked (type, range, the
// list sizes of check_perk, "perk" naming `expected`); an unknown field is an error too, so a
// misspelt one is not silently ignored. On failure returns false, leaves `out` alone and sets
// `error` to one line naming `origin` and the fault.
bool parse_perk(const std::string& text, const std::string& origin, Perks expected, Perk& out, std::string& error);

// The asset of `p` from the first data folder that holds its file. A missing or damaged file
// is one error in the log naming the file, and the built-in values are used.
Perk load_perk(Perks p);
