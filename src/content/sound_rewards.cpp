// The reward screen: the chorus under the souls, the chime of a soul arriving, and the
// fireworks' hiss and bang.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/sound_recipes.hpp"

namespace tw::content::recipes {

using namespace synth;

namespace {
Buf make(float seconds) { return Buf(std::size_t(samples_for(seconds)), 0.0f); }

float note_hz(int midi) { return 440.0f * std::exp2(float(midi - 69) / 12.0f); }

// A frequency moved to the nearest whole number of cycles per `period` seconds, so an
// oscillator at it comes back to its start phase at the loop point.
float on_period(float hz, float period) { return std::max(1.0f, std::round(hz * period)) / period; }
}  // namespace

Clip soul_chorus(Rng& r) {
  // Voices singing "ah" on one open chord (A minor with an added ninth), each swelling and
  // fading on its own slow cycle. Every frequency and every cycle fits the loop a whole number
  // of times, so the voices meet themselves at the seam; the filters run in for a moment before
  // the loop starts, and the room is run over the loop twice.
  const float period = 6.0f;
  const int body = samples_for(period), warm = samples_for(0.15f);
  Buf b(std::size_t(body), 0.0f);
  const int chord[] = {45, 52, 57, 60, 64, 71, 69, 76};
  int v = 0;
  for (int midi : chord) {
    for (int layer = 0; layer < 2; ++layer, ++v) {
      // Two singers a note, a few cents apart: the chorus is in that beating.
      const float cents = (layer == 0 ? -1.0f : 1.0f) * r.range(3.0f, 7.0f);
      const float f = on_period(note_hz(midi) * std::exp2(cents / 1200.0f), period);
      const float vib_hz = on_period(r.range(4.5f, 5.5f), period);
      const float swell_hz = float(1 + (v % 3)) / period;  // 1, 2 or 3 swells a loop
      const float gain = (midi < 50 ? 0.8f : 0.5f) / float(std::size(chord));
      Saw saw;
      Sine vib, swell;
      swell.ph.p = r.uniform();
      // "ah": formants near 750, 1150 and 2600 Hz, a little higher for the upper voices.
      const float lift = midi >= 64 ? 1.08f : 1.0f;
      Biquad f1, f2, f3;
      f1.bandpass(750.0f * lift, 6.0f);
      f2.bandpass(1150.0f * lift, 7.0f);
      f3.bandpass(2600.0f * lift, 9.0f);
      for (int j = 0; j < warm + body; ++j) {
        const float fm = f * (1.0f + 0.004f * vib.next(vib_hz));
        const float x = saw.next(fm);
        const float e = 0.55f + 0.45f * swell.next(swell_hz);
        const float y = gain * e * (f1.run(x) + 0.6f * f2.run(x) + 0.25f * f3.run(x));
        if (j >= warm) b[std::size_t(j - warm)] += y;
      }
    }
  }
  // A breath of air through the voices: one loop of noise, read round and round.
  Buf noise(static_cast<std::size_t>(body), 0.0f);
  for (float& n : noise) n = r.noise();
  Biquad air;
  air.bandpass(1800.0f, 0.8f);
  Sine air_swell;
  const float air_hz = 2.0f / period;
  for (int j = 0; j < warm + body; ++j) {
    const int i = (j - warm + body) % body;
    const float y = 0.01f * (0.6f + 0.4f * air_swell.next(air_hz)) * air.run(noise[std::size_t(i)]);
    if (j >= warm) b[std::size_t(i)] += y;
  }
  add_reverb_loop(b, 0.45f, 0.85f, 0.5f);
  return {std::move(b), true, 0.6f};
}

Clip soul_collect(Rng& r) {
  // A soft glass chime: a bright partial over a warm one. Over within a second, since the
  // soul that carries it is removed a second after it arrives.
  Buf b = make(0.95f);
  const float f = 1318.5f * std::exp2(r.range(-10.0f, 10.0f) / 1200.0f);
  Ring p0(f, 0.16f, 1.0f), p1(f * 2.76f, 0.08f, 0.35f), p2(f * 0.5f, 0.2f, 0.4f), p3(f * 5.4f, 0.04f, 0.12f);
  const int atk = samples_for(0.003f);
  for (int i = 0; i < int(b.size()); ++i) {
    float g = i < atk ? float(i) / float(atk) : 1.0f;
    b[std::size_t(i)] += g * (p0.next() + p1.next() + p2.next() + p3.next());
  }
  add_reverb(b, 0.2f, 0.4f, 0.5f);
  return {std::move(b), false, 0.5f};
}

Clip firework_hiss(Rng& r) {
  // The flight: a fizzing, crackling hiss with a faint whistle, looped for as long as it rises.
  const float len = 1.0f;
  const int body = samples_for(len), xfade = samples_for(0.08f);
  Buf b(std::size_t(body + xfade), 0.0f);
  Biquad hp, lp, whistle;
  hp.highpass(2500.0f, 0.7f);
  lp.lowpass(9000.0f, 0.7f);
  whistle.bandpass(3400.0f, 30.0f);
  for (int i = 0; i < int(b.size()); ++i) {
    float n = r.noise();
    float fizz = lp.run(hp.run(n)) * (0.7f + 0.3f * r.noise());
    b[std::size_t(i)] = 0.5f * fizz + 0.6f * whistle.run(n);
  }
  // Crackles: tiny ticks all along.
  for (int k = 0; k < 40; ++k)
    tick(b, r.pick(0, body + xfade - 1), r, r.range(0.1f, 0.3f), r.range(3000.0f, 7000.0f), 2.0f, 0.002f);
  crossfade_loop(b, body, xfade, true);
  return {std::move(b), true, 0.45f};
}

Clip firework_bang(Rng& r) {
  // The burst: a soft boom, a crack on top, and a shower of crackles dying away in the air.
  Buf b = make(2.2f);
  boom(b, 0, 0.9f, 120.0f, 45.0f, 0.25f, 0.22f, 1.5f);
  noise_burst(b, 0, r, 0.6f, 300.0f, 5000.0f, 0.002f, 0.05f);
  for (int k = 0; k < 70; ++k) {
    float u = r.uniform();
    float t = 0.12f + 1.1f * u * u;
    float a = r.range(0.08f, 0.3f) * (1.0f - 0.7f * u);
    tick(b, samples_for(t), r, a, r.range(2500.0f, 8000.0f), r.range(1.5f, 3.5f), r.range(0.0015f, 0.004f));
  }
  add_reverb(b, 0.35f, 0.75f, 0.45f);
  return {std::move(b), false, 0.8f};
}

}  // namespace tw::content::recipes
