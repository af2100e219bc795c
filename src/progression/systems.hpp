#pragma once
// Souls: the reward for a finished night and the stored balance. Static classes, no state of
// their own; everything lives in the preference store.
namespace Systems {

class LevelCompleted {
 public:
  // dogsKilled + 4 per night number, worked out in single precision and floored.
  static int calculateSoulReward(int dogsKilled, int level);
};

class Money {
 public:
  // Amounts of 0 or less are refused with the warning "Wrong money value". Both save.
  static void AddMoney(int n);
  // No lower bound: the shop checks the balance before it calls.
  static void RemoveMoney(int n);
  // Every perk back to level 1 and the weapon and eye bonuses to their first values. Does not
  // save: the caller saved just before and the next save carries these.
  static void ResetShopData();
};

}  // namespace Systems
