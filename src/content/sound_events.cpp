#include <algorithm>

#include "content/sound_recipes.hpp"

namespace tw::content::recipes {

using namespace synth;

namespace {
// Samples an event of time constant tau needs before it is inaudible (about -60 dB).
int tail_len(float tau, float extra = 0.0f) { return samples_for(6.9f * tau + extra); }

// Iterates i over [0, n) clipped to the buffer, calling f(i) for the sample at at + i.
template <class F>
void render(Buf& b, int at, int n, F&& f) {
  int lo = std::max(0, -at);
  int hi = std::min(n, int(b.size()) - at);
  for (int i = 0; i < lo && i < n; ++i) f(i);  // keep filter/env state consistent before the window
  for (int i = lo; i < hi; ++i) b[std::size_t(at + i)] += f(i);
}
}  // namespace

void thump(Buf& b, int at, Rng& r, float gain, float lp_hz, float tau) {
  Biquad lp;
  lp.lowpass(lp_hz, 0.8f);
  Biquad lp2;
  lp2.lowpass(lp_hz, 0.6f);
  int atk = samples_for(0.004f);
  Decay d(tau);
  // Two lowpasses in series: a narrow low band is quiet, so lift it back to about unit level.
  float comp = 2.0f * std::sqrt(float(kRate) / (lp_hz * 6.0f));
  render(b, at, atk + tail_len(tau), [&](int i) {
    float e = i < atk ? float(i) / float(atk) : d.next();
    return gain * comp * e * lp2.run(lp.run(r.noise()));
  });
}

void boom(Buf& b, int at, float gain, float f0, float f1, float glide_s, float tau, float drive) {
  Sine s;
  int atk = samples_for(0.003f);
  int n = atk + tail_len(tau);
  int gl = std::max(1, samples_for(glide_s));
  float ratio = std::pow(f1 / f0, 1.0f / float(gl));
  float f = f0;
  Decay d(tau);
  float norm = drive > 1.0f ? 1.0f / soft(drive) : 1.0f;
  render(b, at, n, [&](int i) {
    float e = i < atk ? float(i) / float(atk) : d.next();
    float v = s.next(f);
    if (i < gl) f *= ratio;
    if (drive > 1.0f) v = soft(v * drive) * norm;
    return gain * e * v;
  });
}

void tick(Buf& b, int at, Rng& r, float gain, float hz, float q, float tau) {
  Biquad bp;
  bp.bandpass(hz, q);
  int exc = samples_for(0.0015f);
  Decay d(tau);
  render(b, at, exc + tail_len(tau), [&](int i) {
    float x = i < exc ? r.noise() : r.noise() * 0.15f;
    return gain * 2.5f * d.next() * bp.run(x);
  });
}

void noise_burst(Buf& b, int at, Rng& r, float gain, float hp_hz, float lp_hz, float attack, float tau) {
  Biquad hp, lp;
  hp.highpass(hp_hz, 0.7f);
  lp.lowpass(lp_hz, 0.7f);
  int atk = std::max(1, samples_for(attack));
  Decay d(tau);
  render(b, at, atk + tail_len(tau), [&](int i) {
    float e = i < atk ? float(i) / float(atk) : d.next();
    return gain * e * lp.run(hp.run(r.noise()));
  });
}

void leaf_step(Buf& b, int at, Rng& r, float gain) {
  // The heel lands first, the leaves crackle as the weight rolls over them.
  thump(b, at, r, 0.55f * gain, r.range(160.0f, 230.0f), r.range(0.018f, 0.028f));
  int n = r.pick(9, 15);
  for (int k = 0; k < n; ++k) {
    float u = r.uniform();
    float t = 0.004f + 0.17f * u * u;  // most crackles early in the roll
    float a = gain * r.range(0.12f, 0.45f) * (1.0f - 0.6f * u);
    tick(b, at + samples_for(t), r, a, r.range(1400.0f, 5200.0f), r.range(1.2f, 3.0f), r.range(0.0015f, 0.005f));
  }
  noise_burst(b, at + samples_for(0.01f), r, 0.12f * gain, 1800.0f, 6500.0f, 0.03f, 0.05f);
}

void breath(Buf& b, int at, Rng& r, float gain, float len, float f1, float f2, float q) {
  Biquad a, c;
  a.bandpass(f1, q);
  c.bandpass(f2, q * 1.3f);
  int n = samples_for(len);
  render(b, at, n, [&](int i) {
    float x = r.noise();
    float e = hann(float(i), float(n));
    return gain * e * (a.run(x) + 0.6f * c.run(x)) * 1.6f;
  });
}

void creak(Buf& b, int at, int n, Rng& r, float gain, float (*rate_hz)(float), const float* freqs, const float* gains,
           int bands, float q) {
  bands = std::clamp(bands, 0, 6);
  Biquad res[6];
  for (int k = 0; k < bands; ++k) res[k].bandpass(freqs[k], q);
  float phase = 0.0f;
  render(b, at, n, [&](int i) {
    float t = float(i) / float(kRate);
    phase += rate_hz(t) / float(kRate);
    float x = 0.02f * r.noise();
    if (phase >= 1.0f) {
      phase -= 1.0f;
      x += r.range(0.6f, 1.0f);
    }
    float v = 0.0f;
    for (int k = 0; k < bands; ++k) v += gains[k] * res[k].run(x);
    return gain * hann(float(i), float(n)) * v;
  });
}

}  // namespace tw::content::recipes
