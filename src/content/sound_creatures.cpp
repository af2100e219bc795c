// The player, the dogs, the giants, the spiders and the crows.
#include <algorithm>

#include "content/sound_recipes.hpp"

namespace tw::content::recipes {

using namespace synth;

namespace {
Buf make(float seconds) { return Buf(std::size_t(samples_for(seconds)), 0.0f); }

// Voiced source for growls and caws: a sawtooth with jitter and a rough amplitude flutter.
struct Rasp {
  Saw saw;
  Sine flutter;
  float jitter = 0.0f;
  float next(Rng& r, float hz, float rough_hz, float rough_depth) {
    jitter += 0.02f * (r.noise() - jitter * 0.5f);
    float v = saw.next(hz * (1.0f + 0.03f * jitter));
    float am = 1.0f - rough_depth * (0.5f + 0.5f * flutter.next(rough_hz));
    return v * am;
  }
};
}  // namespace

Clip footstep_forest(Rng& r) {
  // Four steps at a slow walk (two a second), left and right a little different.
  const float body_s = 2.0f;
  Buf b = make(body_s + 0.4f);
  for (int k = 0; k < 4; ++k) {
    float t = 0.03f + 0.5f * float(k) + r.range(-0.015f, 0.015f);
    leaf_step(b, samples_for(t), r, (k % 2 == 0) ? 1.0f : 0.82f);
  }
  fold_loop(b, samples_for(body_s));
  return {std::move(b), true, 0.55f};
}

Clip footstep_rain(Rng& r) {
  const float body_s = 2.0f;
  const int body = samples_for(body_s);
  // The rain is a bed, crossfaded at the seam; the steps are events, folded.
  const int xf = samples_for(0.25f);
  Buf bed(std::size_t(body + xf), 0.0f);
  {
    Biquad hp, lp, rumble;
    hp.highpass(1100.0f, 0.7f);
    lp.lowpass(7000.0f, 0.7f);
    rumble.lowpass(380.0f, 0.7f);
    for (float& s : bed) {
      float n = r.noise();
      s = 0.18f * lp.run(hp.run(n)) + 0.35f * rumble.run(r.noise());
    }
    // Drops on leaves and puddles.
    int drops = int(70.0f * float(bed.size()) / float(kRate));
    for (int k = 0; k < drops; ++k) {
      int at = int(r.uniform() * float(bed.size()));
      tick(bed, at, r, r.range(0.03f, 0.14f), r.range(2500.0f, 8000.0f), r.range(2.0f, 6.0f), r.range(0.001f, 0.003f));
    }
  }
  crossfade_loop(bed, body, xf, true);

  Buf steps = make(body_s + 0.5f);
  for (int k = 0; k < 4; ++k) {
    int at = samples_for(0.08f + 0.5f * float(k) + r.range(-0.01f, 0.01f));
    float g = (k % 2 == 0) ? 1.0f : 0.85f;
    thump(steps, at, r, 0.5f * g, 220.0f, 0.022f);
    // The splash: a wet band that sinks as the water settles.
    Biquad bp;
    int n = samples_for(0.22f);
    Decay d(0.05f);
    float f = r.range(1100.0f, 1400.0f);
    for (int i = 0; i < n && at + i < int(steps.size()); ++i) {
      if (i % 32 == 0) bp.bandpass(f * (1.0f - 0.5f * float(i) / float(n)), 1.4f);
      float e = (i < samples_for(0.006f) ? float(i) / float(samples_for(0.006f)) : 1.0f) * d.next();
      steps[std::size_t(at + i)] += 0.9f * g * e * bp.run(r.noise());
    }
    for (int j = 0; j < 5; ++j)
      tick(steps, at + samples_for(r.range(0.03f, 0.2f)), r, 0.12f * g, r.range(1800.0f, 4000.0f), 4.0f, 0.004f);
  }
  fold_loop(steps, body);
  for (int i = 0; i < body; ++i) bed[std::size_t(i)] += steps[std::size_t(i)];
  return {std::move(bed), true, 0.5f};
}

Clip swing(Rng& r) {
  // Air torn by the blade: a band of noise that rises through the arc and falls behind it.
  Buf b = make(0.42f);
  Biquad bp, body;
  body.lowpass(300.0f, 0.7f);
  const int n = int(b.size());
  const float peak_t = 0.12f;
  for (int i = 0; i < n; ++i) {
    float t = float(i) / float(kRate);
    float bell = t < peak_t ? hann(t, 2.0f * peak_t) : std::exp(-(t - peak_t) / 0.07f);
    if (i % 16 == 0) bp.bandpass(350.0f + 1700.0f * bell, 1.3f);
    float x = r.noise();
    b[std::size_t(i)] = bell * (bp.run(x) + 0.35f * body.run(x) * 3.0f);
  }
  return {std::move(b), false, 0.7f};
}

Clip stab(Rng& r) {
  Buf b = make(0.6f);
  // The thrust: a bright scrape sinking fast into a wet thud.
  {
    Biquad bp;
    int n = samples_for(0.15f);
    Decay d(0.035f);
    for (int i = 0; i < n; ++i) {
      if (i % 16 == 0) bp.bandpass(3200.0f * std::pow(0.2f, float(i) / float(n)), 1.8f);
      b[std::size_t(i)] += 1.1f * d.next() * bp.run(r.noise());
    }
  }
  boom(b, samples_for(0.01f), 0.8f, 115.0f, 65.0f, 0.08f, 0.06f, 2.0f);
  thump(b, samples_for(0.01f), r, 0.6f, 320.0f, 0.05f);
  // The squelch: a gurgling low band after the blade goes in.
  {
    Biquad bp;
    Sine wob;
    int at = samples_for(0.05f), n = samples_for(0.35f);
    Decay d(0.1f);
    for (int i = 0; i < n; ++i) {
      float w = wob.next(23.0f);
      if (i % 16 == 0) bp.bandpass(650.0f + 250.0f * w, 4.0f);
      float e = (i < samples_for(0.02f) ? float(i) / float(samples_for(0.02f)) : 1.0f) * d.next();
      b[std::size_t(at + i)] += 0.9f * e * bp.run(r.noise());
    }
  }
  tick(b, samples_for(0.004f), r, 0.25f, 4600.0f, 10.0f, 0.02f);
  return {std::move(b), false, 0.85f};
}

Clip death(Rng& r) {
  // The blow, then a chord that sinks an octave and drains into the dark.
  Buf b = make(4.2f);
  boom(b, 0, 1.0f, 85.0f, 38.0f, 0.25f, 0.3f, 2.5f);
  thump(b, 0, r, 0.6f, 420.0f, 0.09f);
  breath(b, samples_for(0.04f), r, 0.35f, 0.9f, 750.0f, 1400.0f, 1.2f);
  const float chord[] = {110.0f, 130.81f, 155.56f, 220.0f, 233.08f};
  const float amp[] = {0.5f, 0.38f, 0.34f, 0.28f, 0.12f};
  Saw saws[5];
  Biquad lp;
  const int at = samples_for(0.08f);
  const int n = samples_for(3.4f);
  float bend = 1.0f, e = 0.0f;
  for (int i = 0; i < n; ++i) {
    if (i % 32 == 0) {
      float t = float(i) * kInvRate;
      bend = std::exp2(-t / 3.0f);  // an octave down over three seconds
      e = std::min(1.0f, t / 0.18f) * (t > 2.4f ? std::max(0.0f, 1.0f - (t - 2.4f) / 1.0f) : 1.0f);
      lp.lowpass(1300.0f * bend * bend + 180.0f, 0.9f);
    }
    float v = 0.0f;
    for (int k = 0; k < 5; ++k) v += amp[k] * saws[k].next(chord[k] * bend * (1.0f + 0.002f * float(k)));
    b[std::size_t(at + i)] += 0.55f * e * lp.run(v);
  }
  add_reverb(b, 0.35f, 0.85f, 0.4f);
  return {std::move(b), false, 0.85f};
}

Clip heartbeat(Rng& r) {
  // Lub-dub at about 67 beats a minute.
  const float body_s = 0.9f;
  Buf b = make(body_s + 0.5f);
  int lub = samples_for(0.012f), dub = samples_for(0.215f);
  boom(b, lub, 1.0f, 62.0f, 48.0f, 0.08f, 0.075f, 3.0f);
  thump(b, lub, r, 0.35f, 140.0f, 0.03f);
  boom(b, dub, 0.7f, 74.0f, 58.0f, 0.06f, 0.06f, 3.0f);
  thump(b, dub, r, 0.25f, 160.0f, 0.025f);
  fold_loop(b, samples_for(body_s));
  return {std::move(b), true, 0.85f};
}

Clip dog_run(Rng& r) {
  // Three galloping strides: paws in a da-da-dum rhythm and a pant on each stride.
  const float stride = 0.4f;
  const float body_s = 3.0f * stride;
  Buf b = make(body_s + 0.4f);
  for (int k = 0; k < 3; ++k) {
    float t0 = 0.02f + stride * float(k);
    const float paw[] = {0.0f, 0.06f, 0.15f, 0.19f};
    for (int p = 0; p < 4; ++p) {
      int at = samples_for(t0 + paw[p] + r.range(-0.004f, 0.004f));
      float g = p == 2 ? 0.8f : 0.5f;
      thump(b, at, r, g, r.range(250.0f, 330.0f), 0.018f);
      tick(b, at + samples_for(0.004f), r, 0.12f * g, r.range(2000.0f, 4000.0f), 2.0f, 0.003f);
    }
    float out = r.range(0.95f, 1.05f);
    breath(b, samples_for(t0 + 0.2f), r, 0.75f, 0.12f, 1050.0f * out, 2300.0f * out, 3.0f);
    breath(b, samples_for(t0 + 0.33f), r, 0.4f, 0.07f, 1450.0f * out, 2900.0f * out, 3.0f);
  }
  fold_loop(b, samples_for(body_s));
  return {std::move(b), true, 0.6f};
}

Clip dog_bite(Rng& r) {
  Buf b = make(0.75f);
  // The snarl: rough and nasal, tightening towards the snap.
  {
    Rasp src;
    Biquad f1, f2, f3;
    f1.bandpass(620.0f, 2.0f);
    f2.bandpass(1250.0f, 3.0f);
    f3.bandpass(2600.0f, 4.0f);
    int n = samples_for(0.4f);
    for (int i = 0; i < n; ++i) {
      float t = float(i) / float(kRate);
      float e = std::min(1.0f, t / 0.05f) * (0.6f + t);
      float x = src.next(r, 105.0f + 40.0f * t, 27.0f, 0.7f) + 0.35f * r.noise();
      b[std::size_t(i)] += 0.55f * e * (f1.run(x) + 0.8f * f2.run(x) + 0.4f * f3.run(x));
    }
  }
  // The snap: teeth meeting.
  int snap = samples_for(0.41f);
  noise_burst(b, snap, r, 1.3f, 1800.0f, 12000.0f, 0.0005f, 0.008f);
  tick(b, snap, r, 0.9f, 3200.0f, 8.0f, 0.02f);
  boom(b, snap, 0.6f, 160.0f, 110.0f, 0.03f, 0.03f, 2.0f);
  add_reverb(b, 0.12f, 0.4f, 0.5f);
  return {std::move(b), false, 0.85f};
}

Clip dog_death(Rng& r) {
  // Three whimpers, each weaker and lower, then a last breath.
  Buf b = make(1.7f);
  const float starts[] = {0.02f, 0.44f, 0.88f};
  const float lens[] = {0.3f, 0.33f, 0.46f};
  const float f0s[] = {960.0f, 880.0f, 760.0f};
  const float gains[] = {1.0f, 0.8f, 0.55f};
  static const float kHarm[6] = {1.0f, 0.406f, 0.240f, 0.165f, 0.124f, 0.097f};  // 1 / k^1.3
  for (int w = 0; w < 3; ++w) {
    Sine h[6];
    Sine vib;
    Biquad nasal;
    nasal.bandpass(1100.0f, 1.5f);
    int at = samples_for(starts[w]), n = samples_for(lens[w]);
    for (int i = 0; i < n; ++i) {
      float u = float(i) / float(n);
      float contour = u < 0.2f ? 1.0f + 0.5f * u : 1.1f - 0.5f * (u - 0.2f);  // up a little, then falls
      float f = f0s[w] * contour * (1.0f + 0.02f * vib.next(7.0f));
      float v = 0.0f;
      for (int k = 0; k < 6; ++k) v += h[k].next(f * float(k + 1)) * kHarm[k];
      v = 0.6f * v + 0.8f * nasal.run(v) + 0.08f * r.noise();
      b[std::size_t(at + i)] += gains[w] * hann(float(i), float(n)) * v;
    }
  }
  breath(b, samples_for(1.38f), r, 0.5f, 0.28f, 700.0f, 1500.0f, 1.2f);
  add_reverb(b, 0.18f, 0.6f, 0.5f);
  return {std::move(b), false, 0.7f};
}

namespace {
// One heavy footfall: sub drop, ground rumble, crunch and a few falling grains.
void giant_step(Buf& b, int at, Rng& r, float gain) {
  boom(b, at, gain, 50.0f, 31.0f, 0.3f, 0.22f, 3.0f);
  thump(b, at, r, 0.8f * gain, 95.0f, 0.3f);
  noise_burst(b, at, r, 0.35f * gain, 120.0f, 700.0f, 0.004f, 0.05f);
  for (int k = 0; k < 6; ++k)
    tick(b, at + samples_for(r.range(0.03f, 0.35f)), r, gain * r.range(0.04f, 0.12f), r.range(900.0f, 3000.0f), 3.0f,
         0.004f);
}
}  // namespace

Clip giant_walk(Rng& r) {
  // Two footfalls every three seconds, and stone grinding in the body between them.
  const float body_s = 3.0f;
  Buf b = make(body_s + 1.2f);
  giant_step(b, samples_for(0.05f), r, 1.0f);
  giant_step(b, samples_for(1.55f), r, 0.9f);
  fold_loop(b, samples_for(body_s));
  {
    const int body = samples_for(body_s), xf = samples_for(0.2f);
    Buf grind(std::size_t(body + xf), 0.0f);
    Biquad bp;
    bp.bandpass(240.0f, 3.5f);
    Sine slow;
    for (float& s : grind) {
      // Swells after each step (period 1.5 s), a whole number of times per loop.
      float g = 0.5f - 0.5f * slow.next(1.0f / 1.5f);
      s = 0.25f * g * g * bp.run(r.noise());
    }
    crossfade_loop(grind, body, xf, true);
    for (int i = 0; i < body; ++i) b[std::size_t(i)] += grind[std::size_t(i)];
  }
  add_reverb_loop(b, 0.25f, 0.7f, 0.5f);
  return {std::move(b), true, 0.85f};
}

Clip giant_stomp(Rng& r) {
  Buf b = make(2.2f);
  noise_burst(b, 0, r, 0.9f, 200.0f, 9000.0f, 0.0005f, 0.008f);
  boom(b, 0, 1.0f, 62.0f, 27.0f, 0.45f, 0.45f, 3.5f);
  thump(b, 0, r, 1.0f, 150.0f, 0.3f);
  for (int k = 0; k < 14; ++k) {
    float u = r.uniform();
    tick(b, samples_for(0.02f + 0.7f * u * u), r, r.range(0.05f, 0.2f) * (1.0f - 0.7f * u), r.range(700.0f, 3500.0f),
         3.0f, r.range(0.003f, 0.008f));
  }
  add_reverb(b, 0.35f, 0.8f, 0.45f);
  return {std::move(b), false, 0.9f};
}

Clip spider_sound(Rng& r) {
  // Legs skittering over bark for three seconds, a hiss rising on each side of 1.5 s.
  Buf b = make(3.0f);
  const int n = int(b.size());
  float t = 0.01f;
  while (t < 2.95f) {
    float density = 30.0f + 30.0f * (0.5f + 0.5f * sin_turns(t * 1.3f));
    tick(b, samples_for(t), r, r.range(0.25f, 1.0f), r.range(2500.0f, 6500.0f), 4.0f, r.range(0.0012f, 0.003f));
    if (r.chance(0.3f))
      tick(b, samples_for(t + 0.006f), r, r.range(0.2f, 0.6f), r.range(2500.0f, 6500.0f), 4.0f, 0.002f);
    t += r.range(0.3f, 1.7f) / density;
  }
  Biquad hp, bp;
  hp.highpass(3000.0f, 0.7f);
  bp.bandpass(5200.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    float s = float(i) / float(kRate);
    float swell = 0.6f * hann(s - 0.15f, 0.9f) + 0.7f * hann(s - 1.45f, 1.2f);
    float x = r.noise();
    b[std::size_t(i)] += 0.35f * swell * (hp.run(x) * 0.6f + bp.run(x));
  }
  add_reverb(b, 0.1f, 0.3f, 0.6f);
  return {std::move(b), false, 0.7f};
}

Clip spider_scare(Rng& r) {
  // A sting, not a blast: a dissonant cluster with a fast attack, a thin screech over it, and a
  // low hit; dark enough that it does not hurt at full volume.
  Buf b = make(2.0f);
  const float cluster[] = {146.83f, 155.56f, 207.65f, 311.13f, 440.0f, 466.16f};
  Saw saws[6];
  float det[6];
  for (float& d : det) d = std::exp2(r.range(-6.0f, 6.0f) / 1200.0f);
  Biquad lp;
  const int n = samples_for(1.5f);
  const int atk = samples_for(0.005f);
  Decay amp(0.45f), cut(0.22f);
  for (int i = 0; i < n; ++i) {
    float e = i < atk ? float(i) / float(atk) : amp.next();
    float c = cut.next();
    if (i % 32 == 0) lp.lowpass(700.0f + 5000.0f * c, 0.9f);
    float v = 0.0f;
    for (int k = 0; k < 6; ++k) v += saws[k].next(cluster[k] * det[k]);
    b[std::size_t(i)] += 0.3f * e * lp.run(v);
  }
  {
    Sine car, mod, vib;
    Decay e(0.3f), idx(0.25f);
    for (int i = 0; i < n; ++i) {
      float f = 1760.0f * (1.0f + 0.012f * vib.next(11.0f));
      float m = mod.next(f * 1.41f);
      float v = sin_turns(car.ph.step(f) + (0.4f + 1.8f * idx.next()) * m * 0.16f);
      float a = i < atk * 4 ? float(i) / float(atk * 4) : 1.0f;
      b[std::size_t(i)] += 0.22f * a * e.next() * v;
    }
  }
  boom(b, 0, 0.8f, 70.0f, 45.0f, 0.2f, 0.25f, 2.0f);
  noise_burst(b, 0, r, 0.35f, 400.0f, 6000.0f, 0.004f, 0.05f);
  add_reverb(b, 0.3f, 0.75f, 0.45f);
  return {std::move(b), false, 0.7f};
}

namespace {
void caw(Buf& b, int at, Rng& r, float gain, float f0, float len, float lp_hz) {
  Rasp src;
  Biquad f1, f2, f3, dist;
  f1.bandpass(1300.0f, 3.0f);
  f2.bandpass(2100.0f, 4.0f);
  f3.bandpass(3200.0f, 5.0f);
  dist.lowpass(lp_hz, 0.7f);
  int n = samples_for(len);
  for (int i = 0; i < n && at + i < int(b.size()); ++i) {
    float u = float(i) / float(n);
    float e = std::min(1.0f, u / 0.06f) * (u > 0.75f ? (1.0f - u) / 0.25f : 1.0f);
    float x = src.next(r, f0 * (1.0f - 0.18f * u), 70.0f, 0.5f) + 0.4f * r.noise();
    float v = f1.run(x) + 0.9f * f2.run(x) + 0.5f * f3.run(x);
    b[std::size_t(at + i)] += gain * e * dist.run(v);
  }
}
}  // namespace

Clip crows(Rng& r) {
  Buf b = make(3.4f);
  // One crow close by, another answering from further off, wings between them.
  caw(b, samples_for(0.1f), r, 1.0f, 540.0f, 0.28f, 9000.0f);
  caw(b, samples_for(0.5f), r, 0.9f, 520.0f, 0.3f, 9000.0f);
  caw(b, samples_for(0.95f), r, 0.95f, 500.0f, 0.34f, 9000.0f);
  for (int k = 0; k < 4; ++k) {
    int at = samples_for(1.35f + 0.21f * float(k));
    noise_burst(b, at, r, 0.9f - 0.12f * float(k), 150.0f, 1100.0f, 0.03f, 0.06f);
  }
  caw(b, samples_for(2.05f), r, 0.45f, 610.0f, 0.26f, 2500.0f);
  caw(b, samples_for(2.45f), r, 0.4f, 590.0f, 0.3f, 2500.0f);
  add_reverb(b, 0.3f, 0.7f, 0.5f);
  return {std::move(b), false, 0.7f};
}

}  // namespace tw::content::recipes
