#pragma once
// An audio source component on top of the audio engine. Its public fields may be changed at any
// time (a fade writes volume every frame); they reach the engine at once through the setters
// and at the end of each frame for direct writes.
#include "platform/audio/audio_clip.hpp"
#include "platform/core/object.hpp"

namespace tw {

class AudioSource : public Component {
  TW_COMPONENT(AudioSource)
 public:
  ClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool play_on_awake = false;
  bool mute = false;
  bool spatial = false;  // pan by the horizontal offset from the listener (the main camera)

  AudioSource() = default;
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  void play();                     // from the start of `clip`
  void play_delayed(float seconds);  // real seconds
  void play_one_shot(const ClipRef& c, float volume_scale = 1.0f);
  void pause();
  void unpause();
  void stop();                     // rewinds
  bool is_playing() const;         // playing or waiting a delay
  float time() const;              // playback position in seconds
  void set_time(float seconds);
  // Pushes field values to the engine (called by the runtime each frame; harmless anytime).
  void sync();

  void fields(Fields& f) override;
  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  unsigned voice_ = 0;  // engine voice, 0 none
  void ensure_voice();
};

// The global volume (the listener's gain), 0..1.
float audio_volume();
void set_audio_volume(float v);

}  // namespace tw
