/*
 * Ties a scene component to a voice in the current engine. The component's public fields are the
 * settings; sync() compares them with the last values sent and passes on the differences, both
 * before play calls and once per frame from the system's late_frame(). The voice is made on demand
 * by ensure_voice(), and engine() forgets it when another engine has been installed. The system
 * also keeps the engine's listener at the active AudioListener while an enabled source is spatial.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.hpp"

namespace tw {

namespace {
std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}
}  // namespace

// Copies settings only. The voice is left out, so a copy makes its own and two components never
// destroy the same one.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      play_on_awake(o.play_on_awake),
      mute(o.mute),
      spatial(o.spatial),
      bus(o.bus),
      good_volume_(o.good_volume_),
      good_pitch_(o.good_pitch_) {}

AudioSource::~AudioSource() { release_voice(); }

AudioEngine* AudioSource::engine() const {
  // Only the address of engine_ is compared, as that engine may already be gone. The voice is
  // forgotten, not destroyed, and ensure_voice() makes one in the new engine.
  if (voice_ && engine_ != &audio()) {
    voice_ = {};
    engine_ = nullptr;
  }
  return voice_ ? engine_ : nullptr;
}

AudioEngine& AudioSource::ensure_voice() {
  if (AudioEngine* e = engine()) return *e;
  AudioEngine& e = audio();
  voice_ = e.create_voice();
  engine_ = &e;
  // A voice made while the component is disabled must refuse play calls too.
  e.set_enabled(voice_, live_);
  // Force a full push: the new voice holds engine defaults, not our cache.
  pushed_clip_ = nullptr;
  // The volume sent is always within 0..1, so -1 cannot match it and the first sync() is sure to
  // send.
  pushed_volume_ = -1;
  pushed_pitch_ = -1;
  pushed_loop_ = !loop;
  pushed_spatial_ = !spatial;
  // Any group other than the wanted one will do, to make the comparison in sync() fail.
  pushed_bus_ = bus == AudioBus::Effects ? AudioBus::Music : AudioBus::Effects;
  sync();
  return e;
}

// May run twice, from on_destroy() and then the destructor; the second call finds no voice and
// does nothing.
void AudioSource::release_voice() {
  if (AudioEngine* e = engine()) e->destroy_voice(voice_);
  voice_ = {};
  engine_ = nullptr;
}

void AudioSource::sync() {
  AudioEngine* e = engine();
  if (!e) return;
  if (!std::isfinite(volume)) {
    log_warning("AudioSource on '" + name() + "': volume is not a number, kept at " + number(good_volume_));
    // The correction is written back to the public field, so the warning comes once per bad value
    // and not every frame.
    volume = good_volume_;
  }
  volume = std::clamp(volume, 0.0f, 1.0f);
  good_volume_ = volume;
  if (!std::isfinite(pitch)) {
    log_warning("AudioSource on '" + name() + "': pitch is not a number, kept at " + number(good_pitch_));
    pitch = good_pitch_;
  }
  // Pitch is not clamped here. The engine limits what is heard, so a field of 20 stays 20 but
  // plays at 10.
  good_pitch_ = pitch;

  if (clip != pushed_clip_) {
    e->set_clip(voice_, clip);
    pushed_clip_ = clip;
  }
  // Muting sends volume 0 and leaves the field alone: the clip keeps advancing and is heard again
  // further on when unmuted.
  float heard = mute ? 0.0f : volume;
  if (heard != pushed_volume_) {
    e->set_volume(voice_, heard);
    pushed_volume_ = heard;
  }
  if (pitch != pushed_pitch_) {
    e->set_pitch(voice_, pitch);
    pushed_pitch_ = pitch;
  }
  if (loop != pushed_loop_) {
    e->set_loop(voice_, loop);
    pushed_loop_ = loop;
  }
  if (bus != pushed_bus_) {
    e->set_bus(voice_, bus);
    pushed_bus_ = bus;
  }
  if (spatial != pushed_spatial_) {
    e->set_spatial(voice_, spatial);
    pushed_spatial_ = spatial;
  }
  // The position has no cached copy, so a spatial source sends it on every sync.
  if (spatial) {
    Vec3 p = transform().position();
    e->set_position(voice_, {p.x, p.y});
  }
}

void AudioSource::play() {
  AudioEngine& e = ensure_voice();
  // Fields may have been set just before this call; without the sync a newly assigned clip would
  // not reach the voice until late_frame().
  sync();
  e.play(voice_);
}

void AudioSource::play_delayed(float seconds) {
  AudioEngine& e = ensure_voice();
  sync();
  e.play_delayed(voice_, seconds);
}

void AudioSource::play_one_shot(const ClipRef& c, float volume_scale) {
  AudioEngine& e = ensure_voice();
  sync();
  e.play_one_shot(voice_, c, volume_scale);
}

void AudioSource::pause() {
  if (AudioEngine* e = engine()) e->pause(voice_);
}

void AudioSource::unpause() {
  if (AudioEngine* e = engine()) {
    // If the clip was replaced during the pause, this sync stops the voice, and the unpause then
    // has no main clip to resume.
    sync();
    e->unpause(voice_);
  }
}

void AudioSource::stop() {
  if (AudioEngine* e = engine()) e->stop(voice_);
}

bool AudioSource::is_playing() const {
  AudioEngine* e = engine();
  return e && e->is_playing(voice_);
}

bool AudioSource::is_paused() const {
  AudioEngine* e = engine();
  return e && e->is_paused(voice_);
}

float AudioSource::time() const {
  AudioEngine* e = engine();
  return e ? static_cast<float>(e->time(voice_)) : 0.0f;
}

void AudioSource::set_time(float seconds) {
  AudioEngine& e = ensure_voice();
  sync();  // the clip must be on the voice before a position in it means anything
  e.set_time(voice_, seconds);
}

void AudioSource::fields(Fields& f) {
  // The clip is shown by name; clips are made in code, so a written name changes nothing.
  clip_name_ = clip ? clip->name() : "null";
  f.add("clip", clip_name_);
  f.add("volume", volume);
  f.add("pitch", pitch);
  f.add("loop", loop);
  f.add("mute", mute);
  f.add("play_on_awake", play_on_awake);
  f.add("spatial", spatial);
  f.add("bus", bus, {"Effects", "Music", "Voice"});
  f.op("play", [this] { play(); });
  f.op("stop", [this] { stop(); });
  f.op("pause", [this] { pause(); });
  f.op("unpause", [this] { unpause(); });
}

void AudioSource::awake() {
  ensure_voice();
  scene().system<AudioSourceSystem>().add(this);
}

void AudioSource::on_enable() {
  // Set before ensure_voice(), which passes it to a new voice. The set_enabled() below covers a
  // voice that already existed.
  live_ = true;
  AudioEngine& e = ensure_voice();
  e.set_enabled(voice_, true);
  sync();
  // Happens at every enabling, not just the first, and after the sync so the clip is in place.
  if (play_on_awake) e.play(voice_);
}

void AudioSource::on_disable() {
  live_ = false;
  if (AudioEngine* e = engine()) e->set_enabled(voice_, false);  // stops it and its one-shots
}

void AudioSource::on_destroy() {
  // Leaves the list first, so late_frame() cannot reach a destroyed source.
  if (auto* sys = scene().find_system<AudioSourceSystem>()) sys->remove(this);
  release_voice();
}

// --- AudioSourceSystem -------------------------------------------------------------------

void AudioSourceSystem::add(AudioSource* s) {
  // Adding a source twice has no effect, so a single remove() is enough.
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSourceSystem::remove(AudioSource* s) {
  auto it = std::find(sources_.begin(), sources_.end(), s);
  if (it == sources_.end()) return;
  *it = sources_.back();
  // The last entry has filled the gap, which avoids shifting the rest but does not keep the order.
  sources_.pop_back();
}

void AudioSourceSystem::late_frame(Scene&) {
  bool any_spatial = false;
  for (AudioSource* s : sources_) {
    if (!s->is_active_and_enabled()) continue;
    s->sync();
    any_spatial = any_spatial || s->spatial;
  }
  // Without a spatial source the listener's place changes nothing, so skip the search.
  if (any_spatial) follow_listener();
}

void AudioSourceSystem::follow_listener() {
  auto* ear = static_cast<AudioListener*>(registry::get(listener_));
  // The scene is searched again only when the remembered listener is gone or inactive.
  if (!ear || !ear->is_active_and_enabled()) {
    ear = nullptr;
    scene_.visit_objects([&](GameObject& g) {
      // The walk is not cut short; once a listener is found the remaining objects are skipped, so
      // the first active one visited wins.
      if (ear || !g.active_in_hierarchy()) return;
      if (auto* l = g.get_component<AudioListener>(); l && l->is_active_and_enabled()) ear = l;
    });
    listener_ = ear ? ear->handle() : Handle{};
  }
  // With no active listener the engine keeps the last position it was given.
  if (ear) {
    Vec3 p = ear->transform().position();
    audio().set_listener_position({p.x, p.y});
  }
}

float audio_volume() { return audio().global_volume(); }
// The volume belongs to the engine installed at the time, so another engine brings its own value.
void set_audio_volume(float v) { audio().set_global_volume(v); }

}  // namespace tw
