#pragma once
// The work time of the last frames (events, update, draw; not the wait for the next frame),
// for the browser page to report and for the frame-time figures.
#include <array>
#include <cstddef>

namespace tw::app {

class FrameTimes {
 public:
  static constexpr std::size_t kKept = 600;  // ten seconds at 60 frames a second

  void add(double ms);
  std::size_t count() const { return count_; }
  // The value below which `fraction` (0..1) of the kept samples lie, nearest rank; 0 when empty.
  double percentile(double fraction) const;

 private:
  std::array<double, kKept> samples_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

}  // namespace tw::app
