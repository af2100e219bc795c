#pragma once
// Small DSP kit the night's sounds are built from: a seeded noise source, oscillators, one-pole
// and biquad filters, a forest-sized reverb, and the buffer steps every clip goes through
// (loop seams, fades, peak level). Private to src/content.
//
// Everything is deterministic: no clocks, no shared generator, no libm inside sample loops
// (our own sine), so a clip's samples only depend on its recipe and seed.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tw::content::synth {

inline constexpr int kRate = 44100;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;
inline constexpr float kInvRate = 1.0f / float(kRate);

using Buf = std::vector<float>;

inline int samples_for(float seconds) { return seconds <= 0.0f ? 0 : int(seconds * float(kRate) + 0.5f); }

// splitmix64: tiny, fast, and good enough for noise.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // [0, 1)
  float uniform() { return float(next() >> 40) * (1.0f / 16777216.0f); }
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
  // [-1, 1)
  float noise() { return uniform() * 2.0f - 1.0f; }
  // Whole number in [lo, hi].
  int pick(int lo, int hi) { return hi <= lo ? lo : lo + int(next() % std::uint64_t(hi - lo + 1)); }
  bool chance(float p) { return uniform() < p; }

 private:
  std::uint64_t state_;
};

// FNV-1a 64 of a name: each clip draws from its own stream, so changing one recipe leaves the
// others (and their golden hashes) alone.
inline std::uint64_t name_seed(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : name) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Fractional part in [0, 1) for |x| < 2^31, without a libm call (std::floor is one on plain
// x86-64, and it sits in every oscillator's inner loop).
inline float frac(float x) {
  float i = float(static_cast<long long>(x));
  if (i > x) i -= 1.0f;
  return x - i;
}

// sin(2*pi*turns) for |turns| < 2^31; 9th-order polynomial after range reduction (error ~1e-5).
inline float sin_turns(float turns) {
  float p = frac(turns);              // [0, 1)
  float x = p < 0.5f ? p : p - 1.0f;  // [-0.5, 0.5)
  if (x > 0.25f) {
    x = 0.5f - x;
  } else if (x < -0.25f) {
    x = -0.5f - x;
  }
  float t = x * kTwoPi;
  float t2 = t * t;
  return t * (1.0f - t2 / 6.0f * (1.0f - t2 / 20.0f * (1.0f - t2 / 42.0f * (1.0f - t2 / 72.0f))));
}

// Phase accumulator in turns; next() returns the value at the current phase, then advances.
struct Phase {
  float p = 0.0f;
  float step(float hz) {
    float cur = p;
    p += hz * kInvRate;
    if (p >= 1.0f) p = frac(p);
    return cur;
  }
};

struct Sine {
  Phase ph;
  float next(float hz) { return sin_turns(ph.step(hz)); }
};

// A decaying sinusoid as a damped complex rotator: four multiplies a sample, no polynomial.
// For fixed partials (tines, bells, rings). Starts at phase 0 with amplitude `amp`.
struct Ring {
  float re, im = 0.0f, a, b;
  Ring(float hz, float tau, float amp) : re(amp) {
    float d = tau > 0.0f ? std::exp(-1.0f / (tau * float(kRate))) : 0.0f;
    float w = kTwoPi * hz * kInvRate;
    a = d * std::cos(w);
    b = d * std::sin(w);
  }
  float next() {
    float v = im;
    float nr = re * a - im * b;
    im = re * b + im * a;
    re = nr;
    return v;
  }
};

// Band-limited sawtooth (polyBLEP), so high voices do not alias into hiss.
struct Saw {
  Phase ph;
  float next(float hz) {
    float dt = hz * kInvRate;
    float t = ph.step(hz);
    float v = 2.0f * t - 1.0f;
    if (t < dt) {
      float x = t / dt;
      v -= x + x - x * x - 1.0f;
    } else if (t > 1.0f - dt) {
      float x = (t - 1.0f) / dt;
      v -= x * x + x + x + 1.0f;
    }
    return v;
  }
};

struct OnePole {
  float a = 0.0f;  // feedback coefficient
  float z = 0.0f;
  void set(float hz) { a = std::exp(-kTwoPi * hz / float(kRate)); }
  float lp(float x) { return z = x + a * (z - x); }
  float hp(float x) { return x - lp(x); }
};

// RBJ cookbook biquad, transposed direct form II.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float z1 = 0, z2 = 0;
  void lowpass(float hz, float q) { set(hz, q, 0); }
  void highpass(float hz, float q) { set(hz, q, 1); }
  // Peak gain 1 at the centre.
  void bandpass(float hz, float q) { set(hz, q, 2); }
  float run(float x) {
    float y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }

 private:
  void set(float hz, float q, int kind) {
    float nyq = 0.49f * float(kRate);
    hz = hz < 10.0f ? 10.0f : (hz > nyq ? nyq : hz);
    float w = kTwoPi * hz / float(kRate);
    float cw = std::cos(w), sw = std::sin(w);
    float alpha = sw / (2.0f * (q < 0.05f ? 0.05f : q));
    float a0 = 1.0f + alpha;
    if (kind == 0) {
      b0 = (1.0f - cw) * 0.5f;
      b1 = 1.0f - cw;
      b2 = b0;
    } else if (kind == 1) {
      b0 = (1.0f + cw) * 0.5f;
      b1 = -(1.0f + cw);
      b2 = b0;
    } else {
      b0 = alpha;
      b1 = 0.0f;
      b2 = -alpha;
    }
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 = -2.0f * cw / a0;
    a2 = (1.0f - alpha) / a0;
  }
};

// Exponential decay with time constant tau, stepped per sample.
struct Decay {
  float v = 1.0f, k = 1.0f;
  Decay(float tau_seconds, float start = 1.0f)
      : v(start), k(tau_seconds > 0 ? std::exp(-1.0f / (tau_seconds * float(kRate))) : 0.0f) {}
  float next() {
    float cur = v;
    v *= k;
    return cur;
  }
};

// Attack-then-exponential-decay amplitude at time t; for short events where libm per sample
// is affordable.
inline float env_ad(float t, float attack, float tau) {
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// Smooth 0..1..0 window over [0, len].
inline float hann(float t, float len) {
  if (t <= 0.0f || t >= len) return 0.0f;
  float s = sin_turns(0.5f * t / len);
  return s * s;
}

// Soft saturation, keeps peaks below 1.
inline float soft(float x) { return x / (1.0f + std::fabs(x)); }

// A fixed exponential glide from a to b over `len` seconds (then holds b).
inline float glide(float t, float len, float a, float b) {
  if (t >= len) return b;
  if (t <= 0.0f) return a;
  return a * std::pow(b / a, t / len);
}

// Schroeder/Freeverb-style room: four damped combs into two allpasses. `size` 0..1 sets the
// feedback (tail length), `damp` 0..1 darkens the tail.
class Reverb {
 public:
  Reverb(float size, float damp);
  // Runs the room over `n` samples of `in`; adds wet × the room's output to `out` (which may
  // be `in` itself), or only feeds the room when `out` is null.
  void process(const float* in, float* out, std::size_t n, float wet);

 private:
  static constexpr int kCombs = 4, kAps = 2;
  std::vector<float> comb_[kCombs];
  std::vector<float> ap_[kAps];
  int comb_pos_[kCombs] = {};
  int ap_pos_[kAps] = {};
  float store_[kCombs] = {};
  float feedback_;
  float damp_;
};

// Adds reverb into `b` (dry kept, `wet` of the reverb added). One-shot clips: the buffer must
// already hold room for the tail.
void add_reverb(Buf& b, float wet, float size, float damp);
// The same for a loop body: the room is run over the period twice and the second pass kept, so
// the tail of the end rings into the start as it will when the clip repeats.
void add_reverb_loop(Buf& b, float wet, float size, float damp);

// Loops. Events (steps, beats, notes) are rendered past the loop point and folded back:
// overlap-add of everything beyond `body`, exactly periodic. Continuous beds (wind, rain,
// drones) are rendered `xfade` samples long past the loop point instead, and that run-on is
// crossfaded over the start; equal-power for noise (uncorrelated halves), linear for tones
// whose phases already line up. A recipe with both renders them apart and adds the loops.
void fold_loop(Buf& b, int body);
void crossfade_loop(Buf& b, int body, int xfade, bool equal_power);

// Linear fade over the last `n` samples (one-shots must end in silence, not a click).
void fade_out(Buf& b, int n);
void fade_in(Buf& b, int n);

// Scales so the largest magnitude is `peak`. Returns false when the buffer is silent or not
// finite (nothing is scaled then).
bool normalise(Buf& b, float peak);

// Mixes `src` × gain into `dst` at `at`, growing nothing: samples past the end are dropped.
void mix_into(Buf& dst, int at, const Buf& src, float gain = 1.0f);

}  // namespace tw::content::synth
