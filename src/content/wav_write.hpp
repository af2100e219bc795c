#pragma once
// Writing a Sound to a WAV file (previews of the synthesised sounds).
#include <string>

#include "content/content_types.hpp"

namespace tw::content {

// Writes `snd` as mono 16-bit PCM at its own rate. Samples are clipped to -1..1 and a sample
// that is not a number is written as silence. Returns false (and logs a warning) when the
// sound is empty, its rate is not positive, or the file cannot be written.
bool write_wav(const Sound& snd, const std::string& path);

// The 16-bit value a sample is written as (shared by the writer and sound_hash).
short wav_sample(float s);

}  // namespace tw::content
