#include "app/lib/frame_times.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw::app {

void FrameTimes::add(double ms) {
  samples_[next_] = ms;
  next_ = (next_ + 1) % kKept;
  if (count_ < kKept) ++count_;
}

double FrameTimes::percentile(double fraction) const {
  if (count_ == 0) return 0;
  std::vector<double> sorted(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count_));
  std::sort(sorted.begin(), sorted.end());
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Nearest rank: the smallest sample with at least that fraction of the samples at or below it
  // (less a hair, so that 0.07 of 100 is rank 7 and not 8).
  auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(count_) - 1e-9));
  return sorted[rank == 0 ? 0 : rank - 1];
}

}  // namespace tw::app
