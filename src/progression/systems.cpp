#include "progression/systems.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/keys.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

namespace {

// A balance kept inside int: the store holds ints, and a wrapped balance would turn a rich
// player into a debtor.
int saturate(std::int64_t v) {
  if (v > INT_MAX) {
    tw::log_warning("Money: the soul balance is capped at " + std::to_string(INT_MAX));
    return INT_MAX;
  }
  if (v < INT_MIN) {
    tw::log_warning("Money: the soul balance is held at " + std::to_string(INT_MIN));
    return INT_MIN;
  }
  return static_cast<int>(v);
}

}  // namespace

int Systems::LevelCompleted::calculateSoulReward(int dogsKilled, int level) {
  // Single precision on purpose: the result is the float sum floored, which for huge counts
  // loses the last units (2^24 + 1 dogs on night 0 give 2^24).
  const float reward = std::floor(static_cast<float>(level) * 4.0f + static_cast<float>(dogsKilled));
  // Converting a float outside int's range is undefined; only absurd inputs get here.
  if (!(reward < 2147483648.0f)) {
    tw::log_warning("LevelCompleted: reward out of range, capped");
    return INT_MAX;
  }
  if (reward < -2147483648.0f) {
    tw::log_warning("LevelCompleted: reward out of range, capped");
    return INT_MIN;
  }
  return static_cast<int>(reward);
}

void Systems::Money::AddMoney(int n) {
  if (n <= 0) {
    tw::log_warning("Wrong money value");
    return;
  }
  tw::Prefs& store = tw::prefs();
  store.set_int(keys::kSouls, saturate(static_cast<std::int64_t>(store.get_int(keys::kSouls)) + n));
  store.save();
}

void Systems::Money::RemoveMoney(int n) {
  if (n <= 0) {
    tw::log_warning("Wrong money value");
    return;
  }
  tw::Prefs& store = tw::prefs();
  store.set_int(keys::kSouls, saturate(static_cast<std::int64_t>(store.get_int(keys::kSouls)) - n));
  store.save();
}

void Systems::Money::ResetShopData() {
  tw::Prefs& store = tw::prefs();
  // The perks in their declared order; their names are the level keys.
  for (const char* perk : {keys::kAxe, keys::kEye, keys::kSprint}) store.set_int(perk, 1);
  store.set_float(keys::kAxeBonus, 1.0f);
  store.set_float(keys::kEyeBonus, 2.0f);
  // The sprint bonus stays until the shop shows the sprint row again.
}
