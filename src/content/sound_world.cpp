// Totems, traps and bullets, the eye, and the small interface sounds.
#include <algorithm>

#include "content/sound_recipes.hpp"

namespace tw::content::recipes {

using namespace synth;

namespace {
Buf make(float seconds) { return Buf(std::size_t(samples_for(seconds)), 0.0f); }

}  // namespace

Clip totem_shatter(Rng& r) {
  // The totem starts its clip 0.35 s in: before that only a quiet creak of the wood giving
  // way, so played from the top it still makes sense. The crack lands at 0.36 s.
  Buf b = make(2.8f);
  {
    const float f[] = {310.0f, 720.0f, 1350.0f};
    const float g[] = {1.0f, 0.7f, 0.4f};
    creak(
        b, 0, samples_for(0.36f), r, 8.0f, [](float t) { return 14.0f + 60.0f * t; }, f, g, 3, 9.0f);
  }
  const int hit = samples_for(0.36f);
  noise_burst(b, hit, r, 1.0f, 500.0f, 12000.0f, 0.0005f, 0.015f);
  boom(b, hit, 0.7f, 95.0f, 60.0f, 0.1f, 0.12f, 2.0f);
  // Splinters of wood and chips of stone, thinning out.
  for (int k = 0; k < 16; ++k) {
    float u = r.uniform();
    tick(b, hit + samples_for(0.34f * u * u), r, r.range(0.2f, 0.7f) * (1.0f - 0.6f * u), r.range(1000.0f, 5000.0f),
         r.range(6.0f, 10.0f), r.range(0.006f, 0.02f));
  }
  for (int k = 0; k < 8; ++k)
    tick(b, hit + samples_for(r.range(0.15f, 1.0f)), r, r.range(0.05f, 0.15f), r.range(1500.0f, 4500.0f), 5.0f, 0.005f);
  // The ring of whatever lived in it: cold, inharmonic, slowly beating.
  {
    const float part[] = {392.0f, 588.7f, 933.0f, 1404.0f, 2117.0f};
    const float taus[] = {0.55f, 0.42f, 0.32f, 0.25f, 0.18f};
    const float amps[] = {0.35f, 0.28f, 0.2f, 0.14f, 0.1f};
    for (int k = 0; k < 5; ++k) {
      Ring a(part[k], taus[k], 0.5f * amps[k]), c(part[k] + 0.7f + 0.3f * float(k), taus[k], 0.5f * amps[k]);
      int n = samples_for(6.9f * taus[k]);
      for (int i = 0; i < n && hit + i < int(b.size()); ++i) b[std::size_t(hit + i)] += a.next() + c.next();
    }
  }
  add_reverb(b, 0.3f, 0.7f, 0.4f);
  return {std::move(b), false, 0.85f};
}

Clip trap_click(Rng& r) {
  // A plate giving under a foot, then the latch catching.
  Buf b = make(0.32f);
  noise_burst(b, 0, r, 0.7f, 3000.0f, 14000.0f, 0.0003f, 0.002f);
  tick(b, 0, r, 0.7f, 2800.0f, 20.0f, 0.025f);
  tick(b, 0, r, 0.45f, 5100.0f, 25.0f, 0.02f);
  int latch = samples_for(0.036f);
  noise_burst(b, latch, r, 0.5f, 2500.0f, 12000.0f, 0.0003f, 0.002f);
  tick(b, latch, r, 0.55f, 2200.0f, 20.0f, 0.02f);
  tick(b, latch, r, 0.35f, 4400.0f, 25.0f, 0.015f);
  boom(b, latch, 0.45f, 190.0f, 170.0f, 0.02f, 0.04f, 1.5f);
  add_reverb(b, 0.1f, 0.3f, 0.5f);
  return {std::move(b), false, 0.7f};
}

Clip cannon_shot(Rng& r) {
  Buf b = make(2.6f);
  noise_burst(b, 0, r, 1.0f, 150.0f, 14000.0f, 0.0004f, 0.006f);
  // The blast: noise whose brightness collapses as it spreads.
  {
    Biquad lp, lp2;
    int n = samples_for(1.6f);
    Decay d(0.25f);
    for (int i = 0; i < n; ++i) {
      float t = float(i) / float(kRate);
      if (i % 32 == 0) {
        float c = 120.0f + 2000.0f * std::exp(-t / 0.08f);
        lp.lowpass(c, 0.7f);
        lp2.lowpass(c, 0.7f);
      }
      float e = (i < 40 ? float(i) / 40.0f : 1.0f) * d.next();
      b[std::size_t(i)] += 1.2f * e * lp2.run(lp.run(r.noise())) * 4.0f;
    }
  }
  boom(b, 0, 0.9f, 72.0f, 34.0f, 0.3f, 0.35f, 3.0f);
  // The forest answering: one dark echo off the trees.
  {
    Buf echo(b.size(), 0.0f);
    int delay = samples_for(0.34f);
    OnePole lp;
    lp.set(900.0f);
    for (std::size_t i = std::size_t(delay); i < b.size(); ++i) echo[i] = 0.3f * lp.lp(b[i - std::size_t(delay)]);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] += echo[i];
  }
  add_reverb(b, 0.4f, 0.8f, 0.5f);
  return {std::move(b), false, 0.9f};
}

Clip bullet_fly(Rng& r) {
  // A whistling, humming shot. Every rate below is a whole number of cycles in the one-second
  // loop, so the tone meets itself at the seam; the air noise is crossfaded.
  const float body_s = 1.0f;
  const int body = samples_for(body_s), xf = samples_for(0.1f);
  Buf b(std::size_t(body + xf), 0.0f);
  Sine car, mod, vib, hum, gust;
  Biquad air;
  air.bandpass(1500.0f, 1.5f);
  for (float& s : b) {
    float v = vib.next(6.0f);
    float f = 420.0f * (1.0f + 0.015f * v);
    float m = mod.next(840.0f);
    float tone = sin_turns(car.ph.step(f) + 0.1f * m);
    float g = 0.5f + 0.5f * gust.next(4.0f);
    s = 0.45f * tone + 0.25f * hum.next(105.0f) + 0.8f * g * air.run(r.noise());
  }
  crossfade_loop(b, body, xf, false);
  return {std::move(b), true, 0.6f};
}

Clip eye_use(Rng& r) {
  // A cold shimmer: high, slightly beating partials entering one after another, drifting up,
  // over a breath of air.
  Buf b = make(2.4f);
  const float part[] = {1318.5f, 1975.5f, 2637.0f, 3322.4f, 4186.0f, 5274.0f};
  const int n = samples_for(1.6f);
  for (int k = 0; k < 6; ++k) {
    Sine a, c, trem;
    float trem_hz = r.range(6.0f, 11.0f);
    float beat = r.range(3.0f, 7.0f);
    int at = samples_for(0.05f * float(k));
    float amp = 0.3f / (1.0f + 0.3f * float(k));
    float rise = 1.0f, e = 0.0f, tr = 1.0f;
    for (int i = 0; i < n - at; ++i) {
      if (i % 32 == 0) {  // slow curves at control rate
        float t = float(i) * kInvRate;
        rise = 1.0f + 0.03f * t / 1.6f;
        e = std::min(1.0f, t / 0.25f) * std::max(0.0f, 1.0f - t / 1.55f);
        tr = 0.75f + 0.25f * trem.next(trem_hz * 32.0f);
      }
      float v = a.next(part[k] * rise) + c.next(part[k] * rise + beat);
      b[std::size_t(at + i)] += amp * e * tr * v;
    }
  }
  {
    Biquad hp;
    hp.highpass(6000.0f, 0.7f);
    for (int i = 0; i < n; ++i) b[std::size_t(i)] += 0.15f * hann(float(i), float(n)) * hp.run(r.noise());
  }
  add_reverb(b, 0.4f, 0.75f, 0.3f);
  return {std::move(b), false, 0.6f};
}

Clip revive_tick(Rng& r) {
  // A clock's tick, dry and wooden: the countdown.
  Buf b = make(0.16f);
  tick(b, 0, r, 0.9f, 2200.0f, 3.0f, 0.004f);
  boom(b, 0, 0.3f, 1250.0f, 1250.0f, 0.01f, 0.022f);
  boom(b, 0, 0.4f, 310.0f, 280.0f, 0.02f, 0.015f, 1.5f);
  return {std::move(b), false, 0.6f};
}

Clip ui_click(Rng& r) {
  Buf b = make(0.08f);
  boom(b, 0, 0.6f, 1900.0f, 1800.0f, 0.01f, 0.008f);
  boom(b, 0, 0.5f, 950.0f, 900.0f, 0.01f, 0.012f);
  noise_burst(b, 0, r, 0.3f, 2000.0f, 10000.0f, 0.0003f, 0.0015f);
  return {std::move(b), false, 0.5f};
}

Clip typing(Rng& r) {
  // Each letter restarts this clip somewhere in its first fifth (20 ms), so the clack holds
  // through those 20 ms before it decays.
  Buf b = make(0.1f);
  Biquad bp;
  bp.bandpass(3500.0f, 1.5f);
  const int hold = samples_for(0.02f);
  Decay d(0.01f);
  for (int i = 0; i < int(b.size()); ++i) {
    float e = i < 22 ? float(i) / 22.0f : (i < hold ? 1.0f - 0.3f * float(i) / float(hold) : 0.7f * d.next());
    b[std::size_t(i)] += e * bp.run(r.noise());
  }
  boom(b, 0, 0.35f, 430.0f, 400.0f, 0.01f, 0.018f, 1.5f);
  return {std::move(b), false, 0.45f};
}

}  // namespace tw::content::recipes
