#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
namespace tw::content {
// RGBA8, row 0 is the top row, 4 bytes per pixel (r, g, b, a), straight (not premultiplied) alpha.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};
// One named sprite with one or more frames of the same size. Pivot in 0..1 of the frame,
// (0.5, 0.5) the centre, y measured from the bottom. 32 pixels per world unit for night art.
struct SpriteArt {
  std::vector<Image> frames;
  float pivot_x = 0.5f, pivot_y = 0.5f;
  float pixels_per_unit = 32.0f;
  float fps = 8.0f;  // suggested frame rate for animations
  bool loop = true;  // suggested looping
};
// Mono PCM, samples in -1..1.
struct Sound {
  int rate = 44100;
  std::vector<float> samples;
  bool loop = false;  // meant to be played looping (engine hum, glitch music)
  float seconds() const { return rate ? float(samples.size()) / float(rate) : 0.0f; }
};
}  // namespace tw::content
