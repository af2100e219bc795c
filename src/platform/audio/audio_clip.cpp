#include "platform/audio/audio_clip.hpp"

#include <utility>

#include "platform/core/log.hpp"

namespace tw {

namespace {
constexpr int kDefaultRate = 44100;

int checked_rate(const std::string& name, int rate) {
  if (rate > 0) return rate;
  log_warning("audio: clip \"" + name + "\" has sample rate " + std::to_string(rate) +
              ", using 44100");
  return kDefaultRate;
}
}  // namespace

AudioClip::AudioClip(std::string name, int sample_rate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sample_rate_(sample_rate), channels_(channels),
      samples_(std::move(samples)) {}

ClipRef AudioClip::from_mono(std::string name, int sample_rate, std::vector<float> samples) {
  int rate = checked_rate(name, sample_rate);
  return ClipRef(new AudioClip(std::move(name), rate, 1, std::move(samples)));
}

ClipRef AudioClip::from_stereo(std::string name, int sample_rate, std::vector<float> interleaved) {
  int rate = checked_rate(name, sample_rate);
  if (interleaved.size() % 2 != 0) {
    log_warning("audio: stereo clip \"" + name + "\" has an odd sample count, last one dropped");
    interleaved.pop_back();
  }
  return ClipRef(new AudioClip(std::move(name), rate, 2, std::move(interleaved)));
}

}  // namespace tw
