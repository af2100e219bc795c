/*
 * Turns a sprite or sound name into a runtime object on first request and keeps it in a static
 * map, so later requests share the same textures and clips. Sprite queries for frames, rate and
 * looping go through entry(), which fills its map from make_entry(): night art first, then the
 * other art, then a placeholder. Clips have a separate map inside clip(). Night art pixels and
 * sound samples are produced later, by callbacks that look the name up again.
 */
#include "content/assets.hpp"

#include <map>

#include "content/art.hpp"
#include "content/sound.hpp"
#include "content/sound_synth.hpp"
#include "platform/core/log.hpp"

namespace tw::content {
namespace {

struct SpriteEntry {
  std::vector<SpriteRef> frames;
  float fps = 8;
  bool loop = true;
};

std::map<std::string, SpriteEntry>& sprite_cache() {
  static std::map<std::string, SpriteEntry> cache;
  return cache;
}

// Each path returns at least one frame, which sprite() relies on when it takes front().
SpriteEntry make_entry(const std::string& name) {
  SpriteEntry e;
  if (const SpriteArt* shape = night_art_shape(name); shape && !shape->frames.empty()) {
    // Drawn late: the textures have their size now and their pixels when first drawn.
    e.fps = shape->fps;
    e.loop = shape->loop;
    for (std::size_t i = 0; i < shape->frames.size(); ++i) {
      const Image& f = shape->frames[i];
      // The callback may run long after this function returns, so it copies the name, index and
      // size instead of keeping the shape pointer. The size check matters because the texture was
      // already created as w by h: pixels of another size would not fit it.
      auto make = [name, i, w = f.w, h = f.h] {
        const SpriteArt* art = find_night_art(name);
        if (art && i < art->frames.size() && art->frames[i].w == w && art->frames[i].h == h) return art->frames[i].rgba;
        log_error("sprite '" + name + "' was drawn unlike its announced shape; drawing it blank");
        return std::vector<std::uint8_t>{};
      };
      auto tex = Texture::deferred(f.w, f.h, make, name + "#" + std::to_string(i));
      e.frames.push_back(make_sprite(tex, name, {shape->pivot_x, shape->pivot_y}, shape->pixels_per_unit));
    }
    return e;
  }
  const SpriteArt* art = find_art(name);
  if (!art || art->frames.empty()) {
    log_error("sprite '" + name + "' does not exist; drawing a placeholder");
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      px[i] = 255;
      px[i + 1] = 0;
      px[i + 2] = 255;
      px[i + 3] = 255;
    }
    auto tex = std::make_shared<Texture>(8, 8, std::move(px), name);
    e.frames.push_back(make_sprite(tex, name));
    return e;
  }
  e.fps = art->fps;
  e.loop = art->loop;
  for (std::size_t i = 0; i < art->frames.size(); ++i) {
    const Image& img = art->frames[i];
    auto tex = std::make_shared<Texture>(img.w, img.h, img.rgba, name + "#" + std::to_string(i));
    e.frames.push_back(make_sprite(tex, name, {art->pivot_x, art->pivot_y}, art->pixels_per_unit));
  }
  return e;
}

// The reference stays valid while other names are added, because a std::map does not move its
// elements; frames() passes such a reference on to its callers. A placeholder is cached like real
// art.
const SpriteEntry& entry(const std::string& name) {
  auto& cache = sprite_cache();
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, make_entry(name)).first;
  return it->second;
}

}  // namespace

SpriteRef sprite(const std::string& name) { return entry(name).frames.front(); }
const std::vector<SpriteRef>& frames(const std::string& name) { return entry(name).frames; }
float frames_fps(const std::string& name) { return entry(name).fps; }
bool frames_loop(const std::string& name) { return entry(name).loop; }
// Asks the art itself, not the cache, so a name that was given a placeholder does not count as
// existing for that reason.
bool has_sprite(const std::string& name) { return find_art(name) != nullptr; }
bool has_clip(const std::string& name) { return sound_exists(name); }

ClipRef clip(const std::string& name) {
  static std::map<std::string, ClipRef> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  ClipRef c;
  if (!sound_exists(name)) {
    log_error("sound '" + name + "' does not exist; using silence");
    // 4410 samples at 44100 Hz make a tenth of a second of silence.
    c = AudioClip::from_mono(name, 44100, std::vector<float>(4410, 0.0f));
  } else {
    // Synthesised when first played (or measured), not when a scene is built.
    auto make = [name](int& rate, std::vector<float>& samples) {
      const Sound* s = find_sound(name);
      rate = s->rate;
      samples = s->samples;
    };
    // When the length is known in advance, the clip gets its rate and frame count now, without
    // running the callback.
    std::size_t frames = 0;
    c = known_sound_length(name, frames) ? AudioClip::deferred_mono(name, synth::kRate, frames, make)
                                         : AudioClip::deferred_mono(name, make);
  }
  cache.emplace(name, c);
  return c;
}

}  // namespace tw::content
