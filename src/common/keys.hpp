#pragma once
#include <string>

#include "platform/core/log.hpp"
// Every key the game keeps in the preference store, in one place, with the read defaults that
// differ between readers.
namespace keys {

inline constexpr const char* kLevel = "Level";            // int, night 1..4
inline constexpr const char* kSouls = "Souls";            // int, the soul balance
inline constexpr const char* kDogsKilled = "DogsKilled";  // int, handed from a night's end to the reward
inline constexpr const char* kDeathScene = "deathScene";  // int, kill code of the last death
inline constexpr const char* kStarted = "Started";        // int, always 1, never read
inline constexpr const char* kFps = "fps";                // int, 1 hides the frame-rate text
inline constexpr const char* kPFx = "PFx";                // int, 1 switches post-processing off

// Perk keys are the perk's name, and its name + "bonus" for the bonus value.
inline constexpr const char* kAxe = "Axe";
inline constexpr const char* kEye = "Eye";
inline constexpr const char* kSprint = "Sprint";
inline constexpr const char* kAxeBonus = "Axebonus";
inline constexpr const char* kEyeBonus = "Eyebonus";
inline constexpr const char* kSprintBonus = "Sprintbonus";

// Read defaults where a reader differs from the store's own 0.
inline constexpr int kLevelDefaultDayTitle = 1;     // the day title screen reads 1
inline constexpr int kPerkLevelDefaultShop = 1;     // the shop reads a missing level as 1
inline constexpr float kSprintBonusDefault = 1.5f;  // the gameplay manager's default multiplier

// The last night; a stored night outside 1..kLastNight is clamped with a warning by its readers.
inline constexpr int kFirstNight = 1;
inline constexpr int kLastNight = 4;

// The night to use for a table lookup: a stored value outside 1..4 (a damaged or hand-edited
// store) gives the nearest valid night and one warning naming the reader.
inline int clamp_night(int level, const char* reader) {
  if (level >= kFirstNight && level <= kLastNight) return level;
  int fixed = level < kFirstNight ? kFirstNight : kLastNight;
  tw::log_warning(std::string(reader) + ": stored night " + std::to_string(level) + " is outside 1-4, using " +
                  std::to_string(fixed));
  return fixed;
}

}  // namespace keys
