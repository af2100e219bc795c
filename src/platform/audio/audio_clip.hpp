#pragma once
// A decoded sound: float PCM in memory, shared by every voice that plays it.
#include <functional>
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
  // A mono clip whose samples are made by `make` (which sets the rate and fills the samples)
  // on the first read of anything but its name: a scene can hand out every clip it may play
  // and pay only for those it does. Main thread only, as is all audio.
  using MakeMono = std::function<void(int& sample_rate, std::vector<float>& samples)>;
  static ClipRef deferred_mono(std::string name, MakeMono make);
  // The same with its rate and length known ahead: only reading the samples makes it (a silent
  // output never does). A clip made longer or shorter than promised logs a warning.
  static ClipRef deferred_mono(std::string name, int sample_rate, std::size_t frames, MakeMono make);

  const std::string& name() const { return name_; }
  int sample_rate() const {
    if (!known_) ready();
    return sample_rate_;
  }
  int channels() const { return channels_; }
  // Interleaved when channels() is 2.
  const std::vector<float>& samples() const {
    ready();
    return samples_;
  }
  // Sample frames (one per channel group).
  std::size_t frames() const {
    if (!known_) ready();
    return frames_;
  }
  // Seconds.
  double length() const { return double(frames()) / double(sample_rate_); }

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  AudioClip(std::string name, int sample_rate, int channels, std::vector<float> samples);

  void ready() const {
    if (make_) make_now();
  }
  void make_now() const;

  std::string name_;
  // Filled once by make_ for a deferred clip, then fixed like any other.
  mutable int sample_rate_ = 44100;  // always > 0
  int channels_ = 1;                 // 1 or 2
  mutable std::vector<float> samples_;
  mutable MakeMono make_;
  mutable std::size_t frames_ = 0;
  bool known_ = false;  // rate and frames were given ahead
};

}  // namespace tw
