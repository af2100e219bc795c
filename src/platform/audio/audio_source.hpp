#pragma once
// An audio source component on top of the audio engine. Its public fields may be changed at any
// time (a fade writes volume every frame); they reach the engine at once through the operations
// below and at the end of each frame for direct writes (AudioSourceSystem).
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_engine.hpp"
#include "platform/core/object.hpp"
#include "platform/core/scene.hpp"

namespace tw {

class AudioSource : public Component {
  TW_COMPONENT(AudioSource)
 public:
  ClipRef clip;
  float volume = 1.0f;  // 0..1; a value outside is clamped at the next sync, a NaN refused
  float pitch = 1.0f;   // playback rate; the engine keeps it within its pitch range
  bool loop = false;
  bool play_on_awake = false;        // plays each time the source is enabled
  bool mute = false;                 // plays on at volume 0
  bool spatial = false;              // pan by the horizontal offset from the scene's AudioListener
  AudioBus bus = AudioBus::Effects;  // whose volume setting it follows

  AudioSource() = default;
  // The copy gets its own voice (made at its create step); nothing that plays is shared.
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  // Every operation pushes the fields first, so `clip = c; play();` plays c.
  // A source that is disabled or on an inactive object refuses to play (engine warning).
  void play();                       // from the start of `clip`
  void play_delayed(float seconds);  // real seconds
  void play_one_shot(const ClipRef& c, float volume_scale = 1.0f);
  void pause();
  void unpause();
  void stop();              // rewinds
  bool is_playing() const;  // the main clip is playing or waiting a delay
  bool is_paused() const;
  float time() const;  // playback position in seconds
  void set_time(float seconds);
  // Pushes field values to the engine (called by the runtime each frame; harmless anytime).
  void sync();
  // The engine voice, null before the create step (a template's source has none).
  VoiceId voice() const { return voice_; }

  void fields(Fields& f) override;
  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  // The voice on the engine in use; drops the id when the engine was swapped (set_audio),
  // since the old engine took its voices with it.
  AudioEngine* engine() const;
  AudioEngine& ensure_voice();
  void release_voice();

  mutable VoiceId voice_;
  mutable AudioEngine* engine_ = nullptr;
  bool live_ = false;  // between on_enable and on_disable
  // What the voice holds, so a sync only talks to the engine about changes.
  ClipRef pushed_clip_;
  float pushed_volume_ = -1;
  float pushed_pitch_ = -1;
  bool pushed_loop_ = false;
  bool pushed_spatial_ = false;
  AudioBus pushed_bus_ = AudioBus::Effects;
  float good_volume_ = 1;  // the last finite values, put back when NaN is written
  float good_pitch_ = 1;
  std::string clip_name_;  // "clip" as the console shows it
};

// Where the scene is heard from: put one on the main camera's object. While a spatial source
// plays, the engine's listener follows this object's position. With several, the first active
// and enabled one in scene order is used; with none the listener stays where it was.
class AudioListener : public Component {
  TW_COMPONENT(AudioListener)
};

// Syncs every live source of its scene once per frame, after updates, sequences and late
// updates (a fade's last write of the frame is heard in that frame), and while a spatial source
// is live, moves the engine's listener to the scene's AudioListener. Made by the first source's
// create step.
class AudioSourceSystem : public SceneSystem {
 public:
  explicit AudioSourceSystem(Scene& scene) : scene_(scene) {}
  void late_frame(Scene& scene) override;
  std::size_t source_count() const { return sources_.size(); }

 private:
  friend class AudioSource;
  void add(AudioSource* s);
  void remove(AudioSource* s);
  void follow_listener();

  Scene& scene_;
  std::vector<AudioSource*> sources_;  // awake and not yet destroyed
  Handle listener_;                    // the last AudioListener found
};

// The global volume (the listener's gain), 0..1.
float audio_volume();
void set_audio_volume(float v);

}  // namespace tw
