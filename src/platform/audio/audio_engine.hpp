#pragma once
// The sound engine: voices (a clip player each, the runtime side of an audio source), their
// one-shots, the listener and the global volume. One engine keeps the whole state; an OpenAL
// output mirrors it when a device is open, and without one the same state runs silent, so
// play, scripts and tests behave the same with or without sound.
//
// Everything is called on the main thread; update() is called once per frame with the real
// (unscaled) frame time, so sound goes on while the game's time scale is 0.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/math.hpp"

namespace tw {

class AudioOutput;

// The mixer group a voice plays in; each has its own volume over the voices in it (the
// player's volume settings).
enum class AudioBus { Effects, Music, Voice };
inline constexpr int kAudioBusCount = 3;

// {index, generation}; the zero id is null. A destroyed voice's id stays dead.
struct VoiceId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const VoiceId&) const = default;
};

class AudioEngine {
 public:
  // World units of horizontal offset from the listener at which a spatial voice is fully left
  // or right.
  static constexpr float kPanWidth = 10.0f;
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 10.0f;

  // With try_device the OpenAL output on the default device, else (or when no device opens,
  // with one plain log line) the silent engine. Headless runs and tests pass false.
  static std::unique_ptr<AudioEngine> create(bool try_device);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  bool silent() const { return !out_; }
  const char* backend_name() const;

  // --- Voices. Calls with a null or dead id do nothing and read as defaults.
  VoiceId create_voice();
  // Stops the voice and its one-shots.
  void destroy_voice(VoiceId id);
  bool valid(VoiceId id) const;
  std::size_t voice_count() const { return live_voices_; }

  // A new clip stops the main clip and rewinds it (one-shots go on). The same clip again
  // changes nothing.
  void set_clip(VoiceId id, ClipRef clip);
  ClipRef clip(VoiceId id) const;

  // Starts the clip from the start, whether it was playing, paused or stopped; the one
  // exception is a time written while it was not playing, which play() starts from. Does
  // nothing without a clip or with an empty one; logs a warning on a disabled voice.
  void play(VoiceId id);
  // As play(), after that many real seconds (0 or less plays now). is_playing() is true while
  // it waits.
  void play_delayed(VoiceId id, double seconds);
  // Plays clip once over whatever the voice plays, at volume() * volume_scale; the main clip
  // and other one-shots go on, each one-shot ends by itself. Follows the voice's volume, pitch
  // and pan; stopped by stop(), frozen by pause().
  void play_one_shot(VoiceId id, ClipRef clip, float volume_scale = 1.0f);
  // Freezes the main clip (or its delay) and the one-shots at their position. Does nothing on
  // a stopped voice.
  void pause(VoiceId id);
  // Resumes what pause() froze; does nothing unless paused.
  void unpause(VoiceId id);
  // Stops the main clip and every one-shot; the position goes back to 0.
  void stop(VoiceId id);

  // 0..1 (clamped).
  void set_volume(VoiceId id, float volume);
  float volume(VoiceId id) const;
  // Playback rate, clamped to kMinPitch..kMaxPitch; a non-finite value is refused.
  void set_pitch(VoiceId id, float pitch);
  float pitch(VoiceId id) const;
  void set_loop(VoiceId id, bool loop);
  bool loop(VoiceId id) const;
  // Seconds into the main clip. Writing while playing seeks; writing while paused moves the
  // paused position; writing while stopped sets where the next play() starts. Clamped to the
  // clip (with a warning when out of range); ignored without a clip.
  void set_time(VoiceId id, double seconds);
  double time(VoiceId id) const;
  // The main clip is playing or waiting its delay; false when paused, stopped or ended.
  bool is_playing(VoiceId id) const;
  bool is_paused(VoiceId id) const;
  int one_shots_playing(VoiceId id) const;
  // A disabled voice is stopped and stays silent: play calls are refused until enabled again.
  void set_enabled(VoiceId id, bool enabled);
  bool enabled(VoiceId id) const;
  // Spatial voices pan by their x offset from the listener; others play centred.
  void set_spatial(VoiceId id, bool spatial);
  bool spatial(VoiceId id) const;
  void set_position(VoiceId id, Vec2 position);
  Vec2 position(VoiceId id) const;
  // -1 (left) .. 1 (right).
  float pan(VoiceId id) const;

  // The voice's group (Effects until set).
  void set_bus(VoiceId id, AudioBus bus);
  AudioBus bus(VoiceId id) const;
  // A group's volume, 0..1 (clamped; a non-finite value is refused), over every voice in it.
  void set_bus_volume(AudioBus bus, float volume);
  float bus_volume(AudioBus bus) const { return bus_volume_[static_cast<int>(bus)]; }

  // Freezes every voice where it is (main clips, delays, one-shots) without touching their own
  // pause state, for a paused game; what starts meanwhile waits too. Suspending twice, or
  // resuming when not suspended, does nothing.
  void set_suspended(bool suspended);
  bool suspended() const { return suspended_; }

  // --- Listener.
  void set_listener_position(Vec2 position);
  Vec2 listener_position() const { return listener_; }
  // The master gain over every voice, 0..1 (clamped). Voices keep playing at 0.
  void set_global_volume(float volume);
  float global_volume() const { return global_volume_; }

  // Once per frame with the real frame time: runs delays, advances or reads positions, ends
  // finished clips and one-shots. Never blocks. A lost device is noticed here.
  void update(double real_dt);

  // Drops the device output as if it had been unplugged; the state goes on silent.
  void lose_output();

 private:
  struct OneShot {
    ClipRef clip;
    float scale = 1;
    double pos = 0;
    bool paused = false;
    std::uint32_t track = 0;
  };
  enum class State { Stopped, Delayed, Playing };
  struct Voice {
    std::uint32_t generation = 0;
    bool alive = false;
    ClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool enabled = true;
    bool spatial = false;
    AudioBus bus = AudioBus::Effects;
    Vec2 position;
    State state = State::Stopped;
    bool paused = false;        // only while Delayed or Playing
    double pos = 0;             // seconds into the clip; the device's value while on it
    std::optional<double> cue;  // where the next play() starts, written while not playing
    double delay_left = 0;      // real seconds, while Delayed
    std::uint32_t track = 0;    // main clip on the device, 0 when silent
    std::vector<OneShot> one_shots;
  };

  explicit AudioEngine(std::unique_ptr<AudioOutput> out);
  Voice* get(VoiceId id);
  const Voice* get(VoiceId id) const;
  float pan_of(const Voice& v) const;
  float gain_of(const Voice& v, float scale = 1) const;
  // A track just started while suspended is held at its start.
  void hold_if_suspended(std::uint32_t track);
  void push_params(Voice& v);
  void start_main(Voice& v, double offset);
  void release_main(Voice& v);
  void release_one_shots(Voice& v);
  void end_main(Voice& v);
  void advance(Voice& v, double dt);
  void check_output();

  std::unique_ptr<AudioOutput> out_;
  std::vector<Voice> voices_;  // slot 0 unused so index 0 never names a voice
  std::vector<std::uint32_t> free_;
  std::size_t live_voices_ = 0;
  Vec2 listener_;
  float global_volume_ = 1;
  float bus_volume_[kAudioBusCount] = {1, 1, 1};
  bool suspended_ = false;
};

// The engine game code talks to. Defaults to a silent engine, so components work in tests.
AudioEngine& audio();
// Installs an engine owned elsewhere; nullptr goes back to the default silent one.
void set_audio(AudioEngine* engine);

}  // namespace tw
