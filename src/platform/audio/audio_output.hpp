#pragma once
// What the engine asks of a sound device. The engine keeps every voice's state itself; an
// output only mirrors the tracks that are audible, and may refuse one (no free source) or
// vanish (device unplugged) without the engine's state changing.
#include <cstdint>
#include <memory>

#include "platform/audio/audio_clip.hpp"

namespace tw {

// One playing instance of a clip: a voice's main clip or one of its one-shots.
using TrackHandle = std::uint32_t;  // 0 is "not on the device"

struct TrackParams {
  float gain = 1;   // voice volume times one-shot scale, >= 0
  float pitch = 1;  // > 0
  bool loop = false;
  float pan = 0;  // -1 left .. 1 right
};

struct TrackStatus {
  bool playing = false;  // false once a non-looping track has reached its end
  double offset = 0;     // seconds into the clip
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // False once the device is gone; the engine then drops the output and goes on silent.
  virtual bool healthy() = 0;
  // Starts clip at offset seconds. Returns 0 when the track cannot be played on the device
  // (no free source, upload failed); the engine then runs it silent.
  virtual TrackHandle start(const ClipRef& clip, double offset, const TrackParams& params) = 0;
  virtual void set_params(TrackHandle track, const TrackParams& params) = 0;
  virtual void set_paused(TrackHandle track, bool paused) = 0;
  virtual void seek(TrackHandle track, double offset) = 0;
  virtual TrackStatus status(TrackHandle track) = 0;
  // Stops the track and gives its source back. The handle is dead afterwards.
  virtual void release(TrackHandle track) = 0;
  virtual void set_listener_gain(float gain) = 0;
  // Once per frame after the engine's update: housekeeping, never blocks.
  virtual void end_frame() {}
  virtual const char* name() const = 0;
};

// The OpenAL Soft output on the default device, or nullptr when none opens.
std::unique_ptr<AudioOutput> open_openal_output();

}  // namespace tw
