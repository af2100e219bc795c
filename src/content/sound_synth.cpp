/*
 * Adds a synthetic room to float buffers and prepares them for playback: closing loops, fading
 * ends, scaling the peak and mixing one buffer into another. Reverb keeps its delay lines,
 * positions and damping state between process calls, so consecutive calls behave like one
 * continuous stream. add_reverb runs a fresh room once, while add_reverb_loop first feeds it
 * without output. The loop functions take a buffer longer than the loop and cut it to exactly body
 * samples.
 */
#include "content/sound_synth.hpp"

#include <algorithm>

namespace tw::content::synth {

namespace {
// Freeverb's tunings at 44.1 kHz: mutually prime lengths so the echoes never line up.
constexpr int kCombLen[4] = {1557, 1617, 1491, 1422};
constexpr int kApLen[2] = {556, 441};
}  // namespace

// Clamping keeps the feedback between 0.70 and 0.98 (size 0.5 gives 0.84); below 1, the echoes
// must die away.
Reverb::Reverb(float size, float damp)
    : feedback_(0.70f + 0.28f * std::clamp(size, 0.0f, 1.0f)), damp_(std::clamp(damp, 0.0f, 1.0f)) {
  for (int i = 0; i < kCombs; ++i) comb_[i].assign(std::size_t(kCombLen[i]), 0.0f);
  for (int i = 0; i < kAps; ++i) ap_[i].assign(std::size_t(kApLen[i]), 0.0f);
}

void Reverb::process(const float* in, float* out, std::size_t n, float wet) {
  // The hot loop of the whole set: state in locals, the four combs interleaved so their
  // one-sample damping recursions overlap.
  float* c0 = comb_[0].data();
  float* c1 = comb_[1].data();
  float* c2 = comb_[2].data();
  float* c3 = comb_[3].data();
  float* a0 = ap_[0].data();
  float* a1 = ap_[1].data();
  int p0 = comb_pos_[0], p1 = comb_pos_[1], p2 = comb_pos_[2], p3 = comb_pos_[3];
  int q0 = ap_pos_[0], q1 = ap_pos_[1];
  float s0 = store_[0], s1 = store_[1], s2 = store_[2], s3 = store_[3];
  const float fb = feedback_, dmp = damp_;
  for (std::size_t i = 0; i < n; ++i) {
    // Four combs are summed below, so each gets a quarter of the input. The sample is read before
    // out is written, which lets in and out be the same buffer.
    float x = in[i] * 0.25f;
    float y0 = c0[p0], y1 = c1[p1], y2 = c2[p2], y3 = c3[p3];
    // One-pole lowpass inside each comb's feedback: damp 0 passes the delayed sample unchanged,
    // higher values hold on to the previous state and dull each repeat.
    s0 = y0 + dmp * (s0 - y0);
    s1 = y1 + dmp * (s1 - y1);
    s2 = y2 + dmp * (s2 - y2);
    s3 = y3 + dmp * (s3 - y3);
    c0[p0] = x + s0 * fb;
    c1[p1] = x + s1 * fb;
    c2[p2] = x + s2 * fb;
    c3[p3] = x + s3 * fb;
    if (++p0 == kCombLen[0]) p0 = 0;
    if (++p1 == kCombLen[1]) p1 = 0;
    if (++p2 == kCombLen[2]) p2 = 0;
    if (++p3 == kCombLen[3]) p3 = 0;
    float v = (y0 + y1) + (y2 + y3);
    // Each allpass swaps the slot at its position: the old value goes out minus the input, and the
    // input plus half the old value goes in.
    float d = a0[q0];
    a0[q0] = v + d * 0.5f;
    if (++q0 == kApLen[0]) q0 = 0;
    v = d - v;
    d = a1[q1];
    a1[q1] = v + d * 0.5f;
    if (++q1 == kApLen[1]) q1 = 0;
    v = d - v;
    if (out) out[i] += wet * v;
  }
  // Without this write-back the next call would restart from stale positions and break the tail.
  comb_pos_[0] = p0;
  comb_pos_[1] = p1;
  comb_pos_[2] = p2;
  comb_pos_[3] = p3;
  ap_pos_[0] = q0;
  ap_pos_[1] = q1;
  store_[0] = s0;
  store_[1] = s1;
  store_[2] = s2;
  store_[3] = s3;
}

void add_reverb(Buf& b, float wet, float size, float damp) {
  Reverb r(size, damp);
  r.process(b.data(), b.data(), b.size(), wet);
}

void add_reverb_loop(Buf& b, float wet, float size, float damp) {
  // An empty buffer would never shrink warm, so the loop below would not end.
  if (b.empty()) return;
  Reverb r(size, damp);
  // Warm the room on the last three seconds before the start (the period repeated as often
  // as needed): by then the tail of anything earlier has died away.
  std::size_t warm = std::size_t(3 * kRate);
  while (warm > b.size()) {
    r.process(b.data(), nullptr, b.size(), 0.0f);
    warm -= b.size();
  }
  // Null output leaves b dry while warming. With 200000 samples this feeds 67700 up to the end,
  // and the final pass then starts at sample 0 with the tail ringing.
  r.process(b.data() + (b.size() - warm), nullptr, warm, 0.0f);
  r.process(b.data(), b.data(), b.size(), wet);
}

void fold_loop(Buf& b, int body) {
  if (body <= 0) {
    b.clear();
    return;
  }
  if (int(b.size()) < body) b.resize(std::size_t(body), 0.0f);
  // With body 4 and 10 samples, indices 4 and 8 both add into 0. Targets lie below body and
  // sources at or above it, so no sum is folded twice.
  for (std::size_t i = std::size_t(body); i < b.size(); ++i) b[i % std::size_t(body)] += b[i];
  b.resize(std::size_t(body));
}

void crossfade_loop(Buf& b, int body, int xfade, bool equal_power) {
  if (body <= 0) {
    b.clear();
    return;
  }
  if (int(b.size()) < body) b.resize(std::size_t(body), 0.0f);
  // The fade can't exceed the run-on past body or the body itself. With no run-on it becomes 0 and
  // the loop, with its division, is skipped.
  xfade = std::clamp(xfade, 0, std::min(int(b.size()) - body, body));
  for (int i = 0; i < xfade; ++i) {
    float w = (float(i) + 0.5f) / float(xfade);  // 0 -> 1 across the start
    // A quarter turn of sine each way keeps the squares of the two gains summing to 1.
    float win = equal_power ? sin_turns(0.25f * w) : w;
    float wout = equal_power ? sin_turns(0.25f * (1.0f - w)) : 1.0f - w;
    b[std::size_t(i)] = b[std::size_t(i)] * win + b[std::size_t(body + i)] * wout;
  }
  b.resize(std::size_t(body));
}

void fade_out(Buf& b, int n) {
  n = std::min<int>(n, int(b.size()));
  std::size_t start = b.size() - std::size_t(n);
  // For n = 4 the gains are 0.75, 0.5, 0.25 and 0, so the last sample is exactly silent.
  for (int i = 0; i < n; ++i) b[start + std::size_t(i)] *= float(n - 1 - i) / float(n);
}

void fade_in(Buf& b, int n) {
  n = std::min<int>(n, int(b.size()));
  for (int i = 0; i < n; ++i) b[std::size_t(i)] *= float(i) / float(n);
}

bool normalise(Buf& b, float peak) {
  float m = 0.0f;
  bool finite = true;
  for (float s : b) {
    float a = std::fabs(s);
    // NaN fails every comparison and would slip past the maximum below, so it is caught here.
    finite = finite && a <= 3.0e38f;  // false for inf and NaN
    m = a > m ? a : m;
  }
  if (!finite || m < 1e-9f) return false;
  float g = peak / m;
  for (float& s : b) s *= g;
  return true;
}

void mix_into(Buf& dst, int at, const Buf& src, float gain) {
  for (std::size_t i = 0; i < src.size(); ++i) {
    // 64-bit positions keep the sum from overflowing. A negative at drops the head of src: at -3,
    // src[3] lands on dst[0].
    long long j = (long long)at + (long long)i;
    if (j < 0) continue;
    if (j >= (long long)dst.size()) break;
    dst[std::size_t(j)] += src[i] * gain;
  }
}

}  // namespace tw::content::synth
