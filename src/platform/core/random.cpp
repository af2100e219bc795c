#include "platform/core/random.hpp"

namespace tw {

void Random::set_seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (0xda3e39cb94b95bdbULL << 1u) | 1u;
  next_u32();
  state_ += seed;
  next_u32();
}

std::uint32_t Random::next_u32() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection keeps every value equally likely, also for spans near 2^31.
  std::uint64_t limit = (0x100000000ULL / span) * span;
  std::uint64_t r;
  do {
    r = next_u32();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(next_u32()) / 4294967295.0); }

float Random::range(float min, float max) {
  double u = static_cast<double>(next_u32()) / 4294967295.0;
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

Random& random() {
  static Random instance;
  return instance;
}

}  // namespace tw
