/*
 * Keeps the play state of voices in slots reached by generation-checked ids, and mirrors their
 * clips to an output when there is one. Play calls set a voice's state and start a track; setters
 * store a value and send it on through push_params(). update() then moves everything on: a clip
 * with a track takes its position and end from the device, one without is counted forward by frame
 * time. A track of 0 selects that silent path, so a refused start or a lost device changes only
 * which clock is used.
 */
#include "platform/audio/audio_engine.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/audio/audio_output.hpp"
#include "platform/core/log.hpp"

namespace tw {

namespace {

// Null and zero-length clips both count as no sound. Asking for frames() may make a deferred clip
// whose length was not given ahead.
bool has_sound(const ClipRef& clip) { return clip && clip->frames() > 0; }

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

std::unique_ptr<AudioEngine> AudioEngine::create(bool try_device) {
  std::unique_ptr<AudioOutput> out;
  if (try_device) {
    out = open_openal_output();
    if (!out) log("Sound: off (no audio output device)");
  }
  // The constructor is private, so std::make_unique cannot reach it. A null out gives the silent
  // engine.
  return std::unique_ptr<AudioEngine>(new AudioEngine(std::move(out)));
}

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> out) : out_(std::move(out)) {
  voices_.emplace_back();  // slot 0 stays unused
  // The global volume is applied as the output's listener gain and is not part of gain_of(), so a
  // new output has to be told it.
  if (out_) out_->set_listener_gain(global_volume_);
}

AudioEngine::~AudioEngine() {
  // Sources go back before the device closes.
  for (Voice& v : voices_) {
    if (!v.alive) continue;
    release_main(v);
    release_one_shots(v);
  }
}

const char* AudioEngine::backend_name() const { return out_ ? out_->name() : "silent"; }

// --- Voices -------------------------------------------------------------------------------

AudioEngine::Voice* AudioEngine::get(VoiceId id) {
  // The pointer returned here is good only until create_voice() grows voices_, so callers look the
  // id up afresh on each call.
  if (id.index == 0 || id.index >= voices_.size()) return nullptr;
  Voice& v = voices_[id.index];
  // If slot 3 is destroyed and reused, its generation goes from 1 to 2; the old id {3, 1} then
  // fails here although the slot is alive.
  return v.alive && v.generation == id.generation ? &v : nullptr;
}

const AudioEngine::Voice* AudioEngine::get(VoiceId id) const { return const_cast<AudioEngine*>(this)->get(id); }

VoiceId AudioEngine::create_voice() {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = std::uint32_t(voices_.size());
    voices_.emplace_back();
  }
  Voice& v = voices_[index];
  std::uint32_t generation = v.generation + 1;
  if (generation == 0) generation = 1;  // wrapped: zero means null
  // Resetting the whole slot gives the new voice plain defaults; only the generation carries over,
  // one higher than before.
  v = Voice{};
  v.generation = generation;
  v.alive = true;
  ++live_voices_;
  return {index, generation};
}

void AudioEngine::destroy_voice(VoiceId id) {
  Voice* v = get(id);
  if (!v) return;
  // Tracks go back before the slot is overwritten, because their handles are lost with it.
  release_main(*v);
  release_one_shots(*v);
  std::uint32_t generation = v->generation;
  *v = Voice{};
  v->generation = generation;  // kept so the old id stays dead after reuse
  free_.push_back(id.index);
  --live_voices_;
}

bool AudioEngine::valid(VoiceId id) const { return get(id) != nullptr; }

float AudioEngine::pan_of(const Voice& v) const {
  if (!v.spatial) return 0;
  // Listener at x 0: a voice at x 5 pans 0.5, one at x -25 gives -2.5 and is held at -1. Only x
  // counts.
  return clampf((v.position.x - listener_.x) / kPanWidth, -1, 1);
}

float AudioEngine::gain_of(const Voice& v, float scale) const {
  // Volume 0.8, one-shot scale 0.5 and group volume 0.5 give 0.2. The main clip uses the default
  // scale of 1.
  return v.volume * scale * bus_volume_[static_cast<int>(v.bus)];
}

void AudioEngine::hold_if_suspended(std::uint32_t track) {
  // Pauses only the device track and leaves the voice's own paused flag false, which is how
  // set_suspended(false) knows to let it run.
  if (suspended_ && track && out_) out_->set_paused(track, true);
}

void AudioEngine::push_params(Voice& v) {
  // Without an output there is nothing to send: advance() reads pitch and loop from the voice
  // itself.
  if (!out_) return;
  TrackParams p{gain_of(v), v.pitch, v.loop, pan_of(v)};
  if (v.track) out_->set_params(v.track, p);
  for (OneShot& s : v.one_shots) {
    if (!s.track) continue;
    // One-shots share the voice's pitch and pan but have their own gain, and never loop even when
    // the voice does.
    out_->set_params(s.track, TrackParams{gain_of(v, s.scale), v.pitch, false, p.pan});
  }
}

void AudioEngine::start_main(Voice& v, double offset) {
  // A restart drops the old track first, as v.track can hold only one handle.
  release_main(v);
  v.state = State::Playing;
  v.paused = false;
  v.pos = offset;
  // The cue is spent once the clip starts, so the next play() begins at 0 unless set_time() writes
  // another.
  v.cue.reset();
  // A refused start returns 0. The voice is Playing all the same and advance() counts its position
  // silently.
  if (out_) v.track = out_->start(v.clip, offset, TrackParams{gain_of(v), v.pitch, v.loop, pan_of(v)});
  hold_if_suspended(v.track);
}

void AudioEngine::release_main(Voice& v) {
  if (v.track && out_) out_->release(v.track);
  // Clearing the handle matters as much as the release: a released one is dead and must not be
  // asked for its status again.
  v.track = 0;
}

void AudioEngine::release_one_shots(Voice& v) {
  if (out_)
    for (OneShot& s : v.one_shots)
      if (s.track) out_->release(s.track);
  v.one_shots.clear();
}

// Returns the main clip to a clean stop and forgets any cue or delay. One-shots are left running;
// stop() releases those separately.
void AudioEngine::end_main(Voice& v) {
  release_main(v);
  v.state = State::Stopped;
  v.paused = false;
  v.pos = 0;
  v.cue.reset();
  v.delay_left = 0;
}

void AudioEngine::set_clip(VoiceId id, ClipRef clip) {
  Voice* v = get(id);
  if (!v || v->clip == clip) return;
  // The old clip is stopped before it is replaced, and its cue goes too, since a time in one clip
  // means nothing in another.
  end_main(*v);
  v->clip = std::move(clip);
}

ClipRef AudioEngine::clip(VoiceId id) const {
  const Voice* v = get(id);
  return v ? v->clip : nullptr;
}

void AudioEngine::play(VoiceId id) {
  Voice* v = get(id);
  if (!v) return;
  if (!v->enabled) {
    log_warning("audio: play on a disabled voice is ignored");
    return;
  }
  if (!has_sound(v->clip)) {
    end_main(*v);
    return;
  }
  // The cue is normally empty, so this starts at 0, even for a paused voice, unless set_time()
  // wrote a position meanwhile.
  start_main(*v, v->cue.value_or(0.0));
}

void AudioEngine::play_delayed(VoiceId id, double seconds) {
  Voice* v = get(id);
  if (!v) return;
  if (!(seconds > 0)) {  // also NaN
    play(id);
    return;
  }
  if (!v->enabled) {
    log_warning("audio: play on a disabled voice is ignored");
    return;
  }
  if (!has_sound(v->clip)) {
    end_main(*v);
    return;
  }
  // end_main() silences whatever is playing during the wait but also clears the cue, so the cue is
  // saved around it for advance() to start from.
  std::optional<double> cue = v->cue;
  end_main(*v);
  v->cue = cue;
  v->state = State::Delayed;
  v->delay_left = seconds;
}

void AudioEngine::play_one_shot(VoiceId id, ClipRef clip, float volume_scale) {
  Voice* v = get(id);
  if (!v) return;
  if (!v->enabled) {
    log_warning("audio: play on a disabled voice is ignored");
    return;
  }
  if (!clip) {
    log_warning("audio: one-shot without a clip");
    return;
  }
  if (!has_sound(clip)) return;
  // A negative scale becomes 0, while NaN and positive infinity become 1. Finite values above 1
  // are kept.
  if (!std::isfinite(volume_scale) || volume_scale < 0) volume_scale = volume_scale < 0 ? 0 : 1;
  OneShot s;
  s.clip = std::move(clip);
  s.scale = volume_scale;
  if (out_) s.track = out_->start(s.clip, 0, TrackParams{gain_of(*v, s.scale), v->pitch, false, pan_of(*v)});
  hold_if_suspended(s.track);
  v->one_shots.push_back(std::move(s));
}

void AudioEngine::pause(VoiceId id) {
  Voice* v = get(id);
  if (!v) return;
  if (v->state != State::Stopped && !v->paused) {
    v->paused = true;
    if (v->track && out_) {
      // The position is copied because time() reads pos, not the device, while the voice is
      // paused.
      v->pos = out_->status(v->track).offset;
      out_->set_paused(v->track, true);
    }
  }
  // Runs for a stopped main clip too, because one-shots can outlast it. Each has its own paused
  // flag, so one started after the pause plays on.
  for (OneShot& s : v->one_shots) {
    if (s.paused) continue;
    s.paused = true;
    if (s.track && out_) {
      s.pos = out_->status(s.track).offset;
      out_->set_paused(s.track, true);
    }
  }
}

void AudioEngine::unpause(VoiceId id) {
  Voice* v = get(id);
  if (!v) return;
  // The paused flags are cleared either way; only the device call waits for the resume.
  const bool device = out_ && !suspended_;  // a suspended engine resumes it later
  if (v->paused) {
    v->paused = false;
    v->cue.reset();
    if (v->track && device) out_->set_paused(v->track, false);
  }
  for (OneShot& s : v->one_shots) {
    if (!s.paused) continue;
    s.paused = false;
    if (s.track && device) out_->set_paused(s.track, false);
  }
}

void AudioEngine::stop(VoiceId id) {
  Voice* v = get(id);
  if (!v) return;
  end_main(*v);
  release_one_shots(*v);
}

void AudioEngine::set_volume(VoiceId id, float volume) {
  Voice* v = get(id);
  if (!v) return;
  if (!std::isfinite(volume)) {
    log_warning("audio: volume is not a number, kept at " + number(v->volume));
    return;
  }
  v->volume = clamp01(volume);
  push_params(*v);
}

float AudioEngine::volume(VoiceId id) const {
  const Voice* v = get(id);
  return v ? v->volume : 1.0f;
}

void AudioEngine::set_pitch(VoiceId id, float pitch) {
  Voice* v = get(id);
  if (!v) return;
  if (!std::isfinite(pitch)) {
    log_warning("audio: pitch is not a number, kept at " + number(v->pitch));
    return;
  }
  // The lower limit keeps the rate above 0, as TrackParams requires, so a pitch of 0 or -1 plays
  // at 0.01.
  v->pitch = clampf(pitch, kMinPitch, kMaxPitch);
  push_params(*v);
}

float AudioEngine::pitch(VoiceId id) const {
  const Voice* v = get(id);
  return v ? v->pitch : 1.0f;
}

void AudioEngine::set_loop(VoiceId id, bool loop) {
  Voice* v = get(id);
  if (!v || v->loop == loop) return;
  v->loop = loop;
  push_params(*v);
}

bool AudioEngine::loop(VoiceId id) const {
  const Voice* v = get(id);
  return v && v->loop;
}

void AudioEngine::set_time(VoiceId id, double seconds) {
  Voice* v = get(id);
  if (!v || !has_sound(v->clip)) return;
  double length = v->clip->length();
  // Written as a negated range test so that NaN fails it as well. For a 3 second clip, 5 becomes
  // 3, while -1 and NaN become 0.
  if (!(seconds >= 0 && seconds <= length)) {
    double clamped = std::isnan(seconds) ? 0.0 : (seconds < 0 ? 0.0 : length);
    log_warning("audio: time " + number(seconds) + " is outside clip \"" + v->clip->name() + "\" (" + number(length) +
                " s), using " + number(clamped));
    seconds = clamped;
  }
  if (v->state == State::Playing) {
    v->pos = seconds;
    if (v->paused) v->cue = seconds;  // play() from a paused voice starts here too
    if (v->track && out_) out_->seek(v->track, seconds);
  } else {
    // Stopped or waiting out a delay: nothing is running to seek, so the time is kept for the
    // coming start.
    v->cue = seconds;
  }
}

double AudioEngine::time(VoiceId id) const {
  const Voice* v = get(id);
  if (!v) return 0;
  if (v->state == State::Playing) {
    // Reads the device directly, so the time can move between two updates. A silent or paused
    // voice reports the stored pos.
    if (!v->paused && v->track && out_) return out_->status(v->track).offset;
    return v->pos;
  }
  return v->cue.value_or(0.0);
}

bool AudioEngine::is_playing(VoiceId id) const {
  const Voice* v = get(id);
  // Suspending the engine does not change this answer, as it leaves each voice's state and paused
  // flag alone.
  return v && v->state != State::Stopped && !v->paused;
}

bool AudioEngine::is_paused(VoiceId id) const {
  const Voice* v = get(id);
  return v && v->paused;
}

int AudioEngine::one_shots_playing(VoiceId id) const {
  const Voice* v = get(id);
  return v ? int(v->one_shots.size()) : 0;
}

void AudioEngine::set_enabled(VoiceId id, bool enabled) {
  Voice* v = get(id);
  if (!v || v->enabled == enabled) return;
  // Enabling again restarts nothing, since stop() has dropped the main clip's position and the
  // one-shots.
  if (!enabled) stop(id);
  v->enabled = enabled;
}

bool AudioEngine::enabled(VoiceId id) const {
  const Voice* v = get(id);
  return v && v->enabled;
}

void AudioEngine::set_spatial(VoiceId id, bool spatial) {
  Voice* v = get(id);
  if (!v || v->spatial == spatial) return;
  v->spatial = spatial;
  push_params(*v);
}

bool AudioEngine::spatial(VoiceId id) const {
  const Voice* v = get(id);
  return v && v->spatial;
}

void AudioEngine::set_position(VoiceId id, Vec2 position) {
  Voice* v = get(id);
  if (!v) return;
  v->position = position;
  // A voice that is not spatial just remembers the position; set_spatial() sends the pan it gives
  // when turned on.
  if (v->spatial) push_params(*v);
}

Vec2 AudioEngine::position(VoiceId id) const {
  const Voice* v = get(id);
  return v ? v->position : Vec2{};
}

float AudioEngine::pan(VoiceId id) const {
  const Voice* v = get(id);
  return v ? pan_of(*v) : 0.0f;
}

void AudioEngine::set_bus(VoiceId id, AudioBus bus) {
  Voice* v = get(id);
  if (!v || v->bus == bus) return;
  v->bus = bus;
  push_params(*v);
}

AudioBus AudioEngine::bus(VoiceId id) const {
  const Voice* v = get(id);
  return v ? v->bus : AudioBus::Effects;
}

void AudioEngine::set_bus_volume(AudioBus bus, float volume) {
  if (!std::isfinite(volume)) {
    log_warning("audio: group volume is not a number, kept at " + number(bus_volume(bus)));
    return;
  }
  bus_volume_[static_cast<int>(bus)] = clamp01(volume);
  // The group volume is baked into each track's gain, so every live voice in the group must be
  // sent its new value.
  for (Voice& v : voices_)
    if (v.alive && v.bus == bus) push_params(v);
}

void AudioEngine::set_suspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (!out_) return;  // the silent clock simply stops advancing
  // Only the tracks that are running by their own state change on the device.
  for (Voice& v : voices_) {
    if (!v.alive) continue;
    if (v.track && v.state == State::Playing && !v.paused) {
      // Saving the position here leaves pos current if the output is dropped during the suspension
      // and no longer reports the track as playing.
      if (suspended) v.pos = out_->status(v.track).offset;
      out_->set_paused(v.track, suspended);
    }
    for (OneShot& s : v.one_shots) {
      if (!s.track || s.paused) continue;
      if (suspended) s.pos = out_->status(s.track).offset;
      out_->set_paused(s.track, suspended);
    }
  }
}

// --- Listener -----------------------------------------------------------------------------

void AudioEngine::set_listener_position(Vec2 position) {
  listener_ = position;
  // Pan is relative to the listener, so its move changes every spatial voice even when none of
  // them moved.
  for (Voice& v : voices_)
    if (v.alive && v.spatial) push_params(v);
}

void AudioEngine::set_global_volume(float volume) {
  if (!std::isfinite(volume)) {
    log_warning("audio: global volume is not a number, kept at " + number(global_volume_));
    return;
  }
  global_volume_ = clamp01(volume);
  if (out_) out_->set_listener_gain(global_volume_);
}

// --- Frame --------------------------------------------------------------------------------

void AudioEngine::check_output() {
  if (out_ && !out_->healthy()) {
    log_warning("audio: output device lost, sound is off");
    lose_output();
  }
}

void AudioEngine::lose_output() {
  if (!out_) return;
  // Positions were last read from the device; from here on the silent clock carries them.
  for (Voice& v : voices_) {
    if (!v.alive) continue;
    if (v.track && v.state == State::Playing && !v.paused) {
      TrackStatus st = out_->status(v.track);
      // A track that no longer reports playing may have no useful offset, so the last known pos is
      // kept. Paused voices already stored theirs in pause().
      if (st.playing) v.pos = st.offset;
    }
    for (OneShot& s : v.one_shots)
      if (s.track && !s.paused) {
        TrackStatus st = out_->status(s.track);
        if (st.playing) s.pos = st.offset;
      }
    // Handles are released and zeroed while the output still exists; after the reset, a track of 0
    // sends everything down the silent path.
    release_main(v);
    for (OneShot& s : v.one_shots) {
      if (s.track) out_->release(s.track);
      s.track = 0;
    }
  }
  out_.reset();
}

void AudioEngine::advance(Voice& v, double dt) {
  if (v.state == State::Delayed && !v.paused) {
    v.delay_left -= dt;
    if (v.delay_left > 0) return;
    // The device starts it now; the silent clock also runs the part of the frame after the
    // delay ran out.
    double late = -v.delay_left;
    // With 0.010 s of delay left and a 0.016 s frame, late is 0.006 s. A silent voice then moves
    // on by 0.006 times its pitch below.
    start_main(v, v.cue.value_or(0.0));
    dt = late;
  }
  if (v.state == State::Playing && !v.paused) {
    if (v.track && out_) {
      TrackStatus st = out_->status(v.track);
      // Reaching the end shows up as a track that is not playing. That ends a plain clip, whereas
      // a loop has no end of its own.
      if (st.playing) v.pos = st.offset;
      else if (!v.loop) end_main(v);
      else release_main(v);  // the device gave up on a loop: carry on silent from pos
    } else {
      double length = v.clip->length();
      v.pos += dt * v.pitch;
      if (v.pos >= length) {
        // Keeps the overshoot so the loop stays in time: position 4.5 in a 2 second clip becomes
        // 0.5, even after several laps in one frame.
        if (v.loop) v.pos = std::fmod(v.pos, length);
        else end_main(v);
      }
    }
  }
  for (std::size_t i = 0; i < v.one_shots.size();) {
    OneShot& s = v.one_shots[i];
    bool done = false;
    if (!s.paused) {
      if (s.track && out_) {
        TrackStatus st = out_->status(s.track);
        done = !st.playing;
        s.pos = st.offset;
      } else {
        s.pos += dt * v.pitch;
        done = s.pos >= s.clip->length();
      }
    }
    if (done) {
      if (s.track && out_) out_->release(s.track);
      // Erasing moves the next one-shot into index i, so i is not increased here or that one would
      // miss this frame.
      v.one_shots.erase(v.one_shots.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

void AudioEngine::update(double real_dt) {
  if (!(real_dt > 0)) real_dt = 0;  // also NaN
  // Comes before the voices advance, so that after a device loss this same frame already runs on
  // the silent clock.
  check_output();
  if (!suspended_)  // frozen: nothing advances, nothing ends
    for (Voice& v : voices_)
      if (v.alive) advance(v, real_dt);
  // The output gets its housekeeping call even while the engine is suspended.
  if (out_) out_->end_frame();
}

// --- Global accessor ----------------------------------------------------------------------

namespace {
AudioEngine* g_audio = nullptr;
}

AudioEngine& audio() {
  if (g_audio) return *g_audio;
  // Created at the first call that finds no installed engine, then kept until the program exits.
  // Its voices are unknown to an engine installed later.
  static std::unique_ptr<AudioEngine> fallback = AudioEngine::create(false);
  return *fallback;
}

// The pointer is not owned: set another engine or nullptr before destroying the installed one, or
// audio() returns a dead reference.
void set_audio(AudioEngine* engine) { g_audio = engine; }

}  // namespace tw
