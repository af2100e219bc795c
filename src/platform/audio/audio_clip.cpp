/*
 * Builds audio clips from ready samples or from a function that makes them later. The deferred
 * kinds keep that function in make_ and hold no samples until make_now runs it, then records the
 * resulting rate and frame count. Rates given by callers or makers pass through checked_rate, so a
 * clip's rate stays positive.
 */
#include "platform/audio/audio_clip.hpp"

#include <utility>

#include "platform/core/log.hpp"

namespace tw {

namespace {
constexpr int kDefaultRate = 44100;

int checked_rate(const std::string& name, int rate) {
  if (rate > 0) return rate;
  log_warning("audio: clip \"" + name + "\" has sample rate " + std::to_string(rate) + ", using 44100");
  return kDefaultRate;
}
}  // namespace

AudioClip::AudioClip(std::string name, int sample_rate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sample_rate_(sample_rate), channels_(channels), samples_(std::move(samples)) {
  // Reads the member because the parameter was moved from. Ten stereo samples make 5 frames.
  frames_ = samples_.size() / std::size_t(channels_);
}

ClipRef AudioClip::from_mono(std::string name, int sample_rate, std::vector<float> samples) {
  // Checked on its own line because the next one moves name away.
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

ClipRef AudioClip::deferred_mono(std::string name, MakeMono make) {
  auto* clip = new AudioClip(std::move(name), kDefaultRate, 1, {});
  clip->make_ = std::move(make);
  return ClipRef(clip);
}

ClipRef AudioClip::deferred_mono(std::string name, int sample_rate, std::size_t frames, MakeMono make) {
  int rate = checked_rate(name, sample_rate);
  auto* clip = new AudioClip(std::move(name), rate, 1, {});
  clip->make_ = std::move(make);
  // Replaces the 0 counted from the empty samples; known_ makes make_now compare the result with
  // this announcement.
  clip->frames_ = frames;
  clip->known_ = true;
  return ClipRef(clip);
}

void AudioClip::make_now() const {
  MakeMono make = std::move(make_);
  // Cleared explicitly, since a moved-from callable need not be empty.
  make_ = nullptr;
  int rate = kDefaultRate;
  make(rate, samples_);
  rate = checked_rate(name_, rate);
  std::size_t made = samples_.size() / std::size_t(channels_);
  if (known_ && (made != frames_ || rate != sample_rate_))
    log_warning("audio: clip \"" + name_ + "\" was made with " + std::to_string(made) + " frames at " +
                std::to_string(rate) + " Hz, not the " + std::to_string(frames_) + " at " +
                std::to_string(sample_rate_) + " it was announced with");
  // What was really made replaces what was announced, even after a mismatch.
  sample_rate_ = rate;
  frames_ = made;
}

}  // namespace tw
