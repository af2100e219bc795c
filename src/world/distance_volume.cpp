/*
 * Sets the source's volume afresh each update from the listener's distance in x and y.
 */
#include "world/distance_volume.hpp"

#include <algorithm>

void DistanceVolume::update() {
  if (!source || !listener) return;
  const float d = tw::Vec2::distance(transform().position().xy(), listener->transform().position().xy());
  // At 15 of 30 units k is 0.5, giving a quarter of maxVolume; a zero range gives silence, not a
  // division by zero.
  const float k = hearRange > 0 ? std::clamp(1.0f - d / hearRange, 0.0f, 1.0f) : 0.0f;
  source->volume = maxVolume * k * k;  // a square: far steps fade in slowly, near ones loom
}

void DistanceVolume::fields(tw::Fields& f) {
  f.add("source", source);
  f.add("listener", listener);
  f.add("maxVolume", maxVolume);
  f.add("hearRange", hearRange);
}
