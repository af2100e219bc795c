#pragma once
// A decoded sound: float PCM in memory, shared by every voice that plays it.
#include <memory>
#include <string>
#include <vector>

namespace tw {

class AudioClip;
// Clips are immutable once made; voices and the output keep them alive while they play.
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  // Mono samples in -1..1. A rate of 0 or less is replaced by 44100 (with a warning);
  // samples outside -1..1 are kept and clipped when sent to a device.
  static ClipRef from_mono(std::string name, int sample_rate, std::vector<float> samples);
  // Interleaved left/right samples; an odd count drops the last sample (with a warning).
  static ClipRef from_stereo(std::string name, int sample_rate, std::vector<float> interleaved);

  const std::string& name() const { return name_; }
  int sample_rate() const { return sample_rate_; }
  int channels() const { return channels_; }
  // Interleaved when channels() is 2.
  const std::vector<float>& samples() const { return samples_; }
  // Sample frames (one per channel group).
  std::size_t frames() const { return samples_.size() / std::size_t(channels_); }
  // Seconds.
  double length() const { return double(frames()) / double(sample_rate_); }

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  AudioClip(std::string name, int sample_rate, int channels, std::vector<float> samples);

  std::string name_;
  int sample_rate_ = 44100;  // always > 0
  int channels_ = 1;         // 1 or 2
  std::vector<float> samples_;
};

}  // namespace tw
