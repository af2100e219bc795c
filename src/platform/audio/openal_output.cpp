// The OpenAL Soft output: one static buffer per clip, uploaded on first use and kept while the
// clip lives; a pool of sources shared by main clips and one-shots.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/core/log.hpp"

#ifndef ALC_CONNECTED
#define ALC_CONNECTED 0x313  // ALC_EXT_disconnect
#endif

namespace tw {

namespace {

// Well under OpenAL Soft's default of 256 mono sources; the game rarely has 20 sounds at once.
constexpr std::size_t kMaxSources = 64;

class OpenAlOutput final : public AudioOutput {
 public:
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    has_disconnect_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE;
    alDistanceModel(AL_NONE);  // panning only, no distance fade
  }

  ~OpenAlOutput() override {
    make_current();
    for (Track& t : tracks_)
      if (t.source) {
        alSourceStop(t.source);
        alSourcei(t.source, AL_BUFFER, 0);
        free_sources_.push_back(t.source);
      }
    if (!free_sources_.empty()) alDeleteSources(ALsizei(free_sources_.size()), free_sources_.data());
    for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.id);
    alGetError();
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  bool healthy() override {
    if (lost_) return false;
    if (has_disconnect_) {
      ALCint connected = 1;
      alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
      if (!connected) lost_ = true;
    }
    return !lost_;
  }

  TrackHandle start(const ClipRef& clip, double offset, const TrackParams& params) override {
    if (lost_ || !clip || clip->frames() == 0) return 0;
    make_current();
    ALuint buffer = buffer_for(clip);
    if (!buffer) return 0;
    ALuint source = take_source();
    if (!source) return 0;

    TrackHandle handle;
    if (!free_tracks_.empty()) {
      handle = free_tracks_.back();
      free_tracks_.pop_back();
    } else {
      tracks_.emplace_back();
      handle = TrackHandle(tracks_.size());
    }
    Track& t = tracks_[handle - 1];
    t.source = source;
    t.clip = clip;

    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    apply(t, params);
    // On a source that is not playing yet the offset applies when it starts.
    alSourcef(source, AL_SEC_OFFSET, float(clamp_offset(*clip, offset)));
    alSourcePlay(source);
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
      warn_once("audio: OpenAL could not start \"" + clip->name() + "\" (error " + std::to_string(err) +
                "), playing it silent");
      release(handle);
      return 0;
    }
    return handle;
  }

  void set_params(TrackHandle track, const TrackParams& params) override {
    if (Track* t = get(track)) {
      make_current();
      apply(*t, params);
    }
  }

  void set_paused(TrackHandle track, bool paused) override {
    if (Track* t = get(track)) {
      make_current();
      if (paused) alSourcePause(t->source);
      else alSourcePlay(t->source);
    }
  }

  void seek(TrackHandle track, double offset) override {
    if (Track* t = get(track)) {
      make_current();
      alSourcef(t->source, AL_SEC_OFFSET, float(clamp_offset(*t->clip, offset)));
      alGetError();
    }
  }

  TrackStatus status(TrackHandle track) override {
    Track* t = get(track);
    if (!t) return {};
    make_current();
    ALint state = AL_STOPPED;
    ALfloat offset = 0;
    alGetSourcei(t->source, AL_SOURCE_STATE, &state);
    alGetSourcef(t->source, AL_SEC_OFFSET, &offset);
    if (alGetError() != AL_NO_ERROR) return {};
    // A paused source still counts as on its way; the engine knows it paused it.
    return {state == AL_PLAYING || state == AL_PAUSED || state == AL_INITIAL, double(offset)};
  }

  void release(TrackHandle track) override {
    Track* t = get(track);
    if (!t) return;
    make_current();
    alSourceStop(t->source);
    alSourcei(t->source, AL_BUFFER, 0);
    alGetError();
    free_sources_.push_back(t->source);
    t->source = 0;
    t->clip.reset();
    free_tracks_.push_back(track);
  }

  void set_listener_gain(float gain) override {
    make_current();
    alListenerf(AL_GAIN, gain);
  }

  void end_frame() override {
    // Drop the buffers of clips nobody holds any more (a playing track holds its clip).
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (it->second.clip.expired()) {
        make_current();
        alDeleteBuffers(1, &it->second.id);
        alGetError();
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  const char* name() const override { return "openal"; }

 private:
  struct Track {
    ALuint source = 0;  // 0 while the slot is free
    ClipRef clip;
  };
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };

  void make_current() {
    // Tests may hold two engines; only one context is current at a time.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }

  Track* get(TrackHandle h) {
    if (h == 0 || h > tracks_.size()) return nullptr;
    Track& t = tracks_[h - 1];
    return t.source ? &t : nullptr;
  }

  static double clamp_offset(const AudioClip& clip, double offset) {
    // The last frame is the furthest a source accepts.
    double last = double(clip.frames() - 1) / double(clip.sample_rate());
    return std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, last);
  }

  void apply(Track& t, const TrackParams& p) {
    alSourcef(t.source, AL_GAIN, std::max(0.0f, p.gain));
    alSourcef(t.source, AL_PITCH, p.pitch);
    alSourcei(t.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // Relative to a listener at the origin facing -z: x is the pan, the distance stays 1.
    float pan = std::clamp(p.pan, -1.0f, 1.0f);
    alSource3f(t.source, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
  }

  ALuint buffer_for(const ClipRef& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
      if (!it->second.clip.expired()) return it->second.id;
      // A dead clip whose address came back: its buffer is stale.
      alDeleteBuffers(1, &it->second.id);
      buffers_.erase(it);
    }
    std::vector<std::int16_t> pcm(clip->samples().size());
    std::transform(clip->samples().begin(), clip->samples().end(), pcm.begin(),
                   [](float s) { return std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(std::int16_t)), clip->sample_rate());
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
      warn_once("audio: OpenAL could not take clip \"" + clip->name() + "\" (error " + std::to_string(err) +
                "), playing it silent");
      if (id) alDeleteBuffers(1, &id);
      alGetError();
      return 0;
    }
    buffers_.emplace(clip.get(), Buffer{clip, id});
    return id;
  }

  ALuint take_source() {
    if (!free_sources_.empty()) {
      ALuint s = free_sources_.back();
      free_sources_.pop_back();
      return s;
    }
    if (sources_made_ >= kMaxSources) {
      warn_once("audio: all OpenAL sources busy, extra sounds play silent");
      return 0;
    }
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || !s) {
      warn_once("audio: OpenAL has no more sources, extra sounds play silent");
      return 0;
    }
    ++sources_made_;
    return s;
  }

  // Device trouble repeats every frame; say it once.
  void warn_once(const std::string& text) {
    if (warned_) return;
    warned_ = true;
    log_warning(text);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool has_disconnect_ = false;
  bool lost_ = false;
  bool warned_ = false;
  std::size_t sources_made_ = 0;
  std::vector<ALuint> free_sources_;
  std::vector<Track> tracks_;  // handle h is tracks_[h - 1]
  std::vector<TrackHandle> free_tracks_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioOutput> open_openal_output() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  log(std::string("audio: OpenAL output on \"") + (name ? name : "?") + "\"");
  return std::make_unique<OpenAlOutput>(device, context);
}

}  // namespace tw
