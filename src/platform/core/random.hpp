#pragma once
// The game's one shared random generator. Deterministic across machines (our own PCG32, no
// standard distributions), so a seed replays the same night everywhere.
#include <cstdint>

namespace tw {

class Random {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x853c49e6748fea9bULL;
  explicit Random(std::uint64_t seed = kDefaultSeed) { set_seed(seed); }
  void set_seed(std::uint64_t seed);
  std::uint32_t next_u32();
  // Whole number in [min, max); returns min when max <= min.
  int range(int min, int max);
  // Float in [min, max], both ends possible.
  float range(float min, float max);
  // Float in [0, 1], both ends possible.
  float value();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

Random& random();

}  // namespace tw
