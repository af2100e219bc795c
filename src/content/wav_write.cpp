/*
 * Turns a Sound into a complete mono 16-bit WAV image in memory, then writes it to disk in one go.
 * The put helpers append fields in file order, low byte first, and wav_sample converts each float.
 * Sounds that are refused are rejected before the file is opened, so an existing file at that path
 * stays as it was.
 */
#include "content/wav_write.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/core/log.hpp"

namespace tw::content {

namespace {
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Low byte first whatever the machine's own order: 44100 (0xAC44) becomes 44 AC 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}
}  // namespace

short wav_sample(float s) {
  if (!(s == s)) return 0;  // NaN
  if (s > 1.0f) s = 1.0f;
  if (s < -1.0f) s = -1.0f;
  // Scaling by 32767 on both sides keeps the range symmetric, so -32768 is never produced; 0.5
  // gives 16383.5, which rounds to 16384.
  return short(std::lround(double(s) * 32767.0));
}

bool write_wav(const Sound& snd, const std::string& path) {
  if (snd.rate <= 0 || snd.samples.empty()) {
    log_warning("write_wav: sound with rate " + std::to_string(snd.rate) + " and " +
                std::to_string(snd.samples.size()) + " samples, nothing written to " + path);
    return false;
  }
  // The RIFF sizes are 32-bit; half of that is far beyond any clip of ours.
  if (snd.samples.size() > 0x3fffffffu) {
    log_warning("write_wav: sound too long for a WAV file, nothing written to " + path);
    return false;
  }
  std::uint32_t data_bytes = std::uint32_t(snd.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // Counts what follows this field: the 44-byte header less its first 8 bytes, plus the samples.
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, std::uint32_t(snd.rate));
  put_u32(out, std::uint32_t(snd.rate) * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (float s : snd.samples) put_u16(out, std::uint16_t(wav_sample(s)));

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    log_warning("write_wav: cannot open " + path + " for writing");
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing flushes buffered data and can fail too. It comes first in the expression so the file
  // is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) log_warning("write_wav: cannot write " + path);
  return ok;
}

}  // namespace tw::content
