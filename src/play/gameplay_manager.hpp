#pragma once
// The night's manager: applies the night's row of the difficulty table and the bought perks to
// the scene while it is being created, and puts the night back into play after a revive.
#include <utility>
#include <vector>

#include "platform/core/object.hpp"

class DogSpawner;
class glitch;
class Golem;
class render;
class movement;

class GameplayManager : public tw::Component {
  TW_COMPONENT(GameplayManager)
 public:
  // The difficulty of each night; the entry for night n is at index n - 1.
  class Levels {
   public:
    Levels();
    std::vector<int> dogCooldown;    // seconds between dogs
    std::vector<float> giantsSpeed;  // path units per second
    std::vector<int> Totems;
    std::vector<int> Spiders;
    std::vector<int> Canons;
    std::vector<int> giantsNum;                       // 1 or 2
    std::vector<std::pair<int, int>> GlitchDelayMin;  // quiet time between glitch bursts: min, max
  };

  int currentLevel = 1;
  bool TestDayBool = false;
  int TestDay = 0;
  tw::Ref<DogSpawner> dogSpawner;
  tw::Ref<::glitch> glitch;
  tw::Ref<Golem> golem1;
  tw::Ref<Golem> golem2;
  tw::Ref<::render> render;
  tw::Ref<movement> player;
  Levels Difficulty;

  // The revive offer's accept control: respawn 0.2 real seconds from now.
  void Respawn();
  void Respawn2();
  void ResumeGame();

  void awake() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void Load();
  void SetDifficulty(int level);
  void LoadPerks();
  void RespawnGolem(Golem* golem, float deafultDst, tw::Vec2 playerPos, float minDist);
  tw::Sequence LolQuickFix();
};
