#pragma once
// The night's sounds, synthesised in code when first asked for: footsteps, weapon, dogs,
// giants, totems, traps, spiders, crows, the eye, the player's death, heartbeat, ambience
// stingers and loops, the glitch music, UI clicks, the music-box tune of the ending, and the
// home's perk shop.
// 44100 Hz mono float, peaks at most 0.9. Deterministic: own noise and oscillators, no clocks,
// no shared random generator, each clip seeded from its own name.
//
// Clips flagged `loop` repeat without a click: their last sample runs on into their first.
// Offsets the game relies on:
// - "totem_shatter": the crack lands just after 0.35 s (the totem starts its clip there); the
//   lead-in before it is a quiet creak.
// - "spider_sound": skittering over its whole 3 s, with a hiss swelling on each side of 1.5 s
//   (the waking spider moves its clip on to 1.5 s).
// - "typing": the key's click holds through the first fifth of the clip (each letter restarts
//   it somewhere in there).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/content_types.hpp"
#include "content/wav_write.hpp"

namespace tw::content {

// Every clip, generated on the first call (single-threaded start-up) and cached. About 130 ms
// in a Release build for the whole set.
const std::map<std::string, Sound>& night_sounds();

// The named clip, generated on first use into the same cache (pointers stay valid for the
// program's life); nullptr when no clip has that name. Main thread only.
const Sound* find_sound(const std::string& name);

// Whether a clip of that name exists, without making it.
bool sound_exists(const std::string& name);

// The sample count of the named clip as it will be made, without making it; false when the
// table does not have it.
bool known_sound_length(const std::string& name, std::size_t& frames);

// The names night_sounds() holds, in name order.
std::vector<std::string> night_sound_names();

// Builds one clip from scratch (false and a warning in the log for an unknown name), or the
// whole set, without touching the cache (tests compare two generations).
bool generate_sound(const std::string& name, Sound& out);
std::map<std::string, Sound> generate_night_sounds();

// FNV-1a 64 over the rate (4 bytes, little-endian), the loop flag (1 byte) and the samples as
// they are written to a WAV file (16-bit, little-endian): the hash of what is heard.
std::uint64_t sound_hash(const Sound& snd);

// Writes every clip as <dir>/<name>.wav; returns how many were written (failures are logged).
int write_sound_previews(const std::string& dir);

}  // namespace tw::content
