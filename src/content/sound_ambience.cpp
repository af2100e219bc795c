// The forest around the player: stingers, the wind, the glitch music, and the music box of the
// ending.
#include <algorithm>

#include "content/sound_recipes.hpp"

namespace tw::content::recipes {

using namespace synth;

namespace {
Buf make(float seconds) { return Buf(std::size_t(samples_for(seconds)), 0.0f); }

// Piecewise-linear curve through (t, v) points, held flat outside them.
float curve(const float (*pts)[2], int n, float t) {
  if (t <= pts[0][0]) return pts[0][1];
  for (int i = 1; i < n; ++i) {
    if (t <= pts[i][0]) {
      float u = (t - pts[i - 1][0]) / (pts[i][0] - pts[i - 1][0]);
      return pts[i - 1][1] + u * (pts[i][1] - pts[i - 1][1]);
    }
  }
  return pts[n - 1][1];
}

float note_hz(int midi) { return 440.0f * std::exp2(float(midi - 69) / 12.0f); }
}  // namespace

Clip creepy_howl(Rng& r) {
  // A howl far off between the trees, and a second one answering, further still.
  Buf b = make(6.5f);
  static const float contour[][2] = {{0.0f, 330.0f}, {0.8f, 560.0f}, {2.2f, 600.0f}, {3.4f, 430.0f}, {3.8f, 380.0f}};
  for (int voice = 0; voice < 2; ++voice) {
    int at = samples_for(voice == 0 ? 0.05f : 1.9f);
    float scale = voice == 0 ? 1.0f : 0.75f;
    float gain = voice == 0 ? 1.0f : 0.4f;
    float len = voice == 0 ? 3.8f : 3.2f;
    int n = samples_for(len);
    Sine h1, vib;
    Biquad breath;
    breath.bandpass(1000.0f, 1.5f);
    float base = 0.0f, depth = 0.0f, e = 0.0f;
    for (int i = 0; i < n && at + i < int(b.size()); ++i) {
      if (i % 32 == 0) {  // the slow curves, at control rate
        float t = float(i) * kInvRate;
        base = scale * curve(contour, 5, t * 3.8f / len);
        depth = 0.025f * std::min(1.0f, t / 1.5f);
        e = std::min(1.0f, t / 0.5f) * std::min(1.0f, (len - t) / 1.0f);
      }
      float f = base * (1.0f + depth * vib.next(5.5f));
      // Second and third harmonics from the cosine (Chebyshev), no extra oscillators.
      float c = sin_turns(h1.ph.step(f) + 0.25f);
      float c2 = 2.0f * c * c - 1.0f, c3 = c * (4.0f * c * c - 3.0f);
      float v = c + 0.35f * c2 + 0.15f * c3 + 0.3f * breath.run(r.noise());
      b[std::size_t(at + i)] += gain * e * v;
    }
  }
  // Distance takes the edge off.
  Biquad lp;
  lp.lowpass(1800.0f, 0.7f);
  for (float& s : b) s = lp.run(s);
  add_reverb(b, 0.55f, 0.85f, 0.5f);
  return {std::move(b), false, 0.55f};
}

Clip creepy_creak(Rng& r) {
  // A trunk straining somewhere close, twice.
  Buf b = make(3.6f);
  const float f[] = {310.0f, 720.0f, 1350.0f, 2300.0f};
  const float g[] = {1.0f, 0.8f, 0.5f, 0.3f};
  creak(
      b, samples_for(0.1f), samples_for(1.3f), r, 1.0f, [](float t) { return 18.0f + 37.0f * hann(t, 1.3f); }, f, g, 4,
      11.0f);
  creak(
      b, samples_for(1.8f), samples_for(0.9f), r, 0.7f, [](float t) { return 40.0f - 22.0f * t; }, f, g, 4, 11.0f);
  add_reverb(b, 0.35f, 0.75f, 0.5f);
  return {std::move(b), false, 0.55f};
}

Clip creepy_whispers(Rng& r) {
  // Breath shaped into syllables that never quite become words.
  Buf b = make(4.6f);
  static const float vowels[][2] = {{700, 1200}, {400, 2000}, {300, 2300}, {600, 900}, {500, 1700}};
  float t = 0.3f;
  while (t < 3.5f) {
    float len = r.range(0.08f, 0.24f);
    float g = 0.5f + 0.5f * hann(t, 3.8f);
    if (r.chance(0.25f)) {
      noise_burst(b, samples_for(t), r, 0.35f * g, 4500.0f, 11000.0f, len * 0.4f, len * 0.3f);  // an 's'
    } else {
      int v = r.pick(0, 4);
      breath(b, samples_for(t), r, g, len, vowels[v][0] * 1.3f, vowels[v][1] * 1.3f, 4.0f);
    }
    t += len + (r.chance(0.2f) ? r.range(0.2f, 0.45f) : r.range(0.0f, 0.06f));
  }
  Biquad lp;
  lp.lowpass(6000.0f, 0.7f);
  for (float& s : b) s = lp.run(s);
  add_reverb(b, 0.4f, 0.7f, 0.4f);
  return {std::move(b), false, 0.45f};
}

Clip creepy_drone(Rng& r) {
  // A low, beating drone that swells and sinks, with a thin voice a minor ninth above.
  Buf b = make(6.5f);
  const float fs[] = {55.0f, 55.4f, 82.4f, 82.9f, 110.3f};
  const float as[] = {0.5f, 0.5f, 0.3f, 0.3f, 0.15f};
  Saw saws[5];
  for (Saw& s : saws) s.ph.p = r.uniform();  // free-running, as if it had always been there
  Sine lfo, high;
  Biquad lp;
  const int n = samples_for(6.0f);
  for (int i = 0; i < n; ++i) {
    float t = float(i) / float(kRate);
    float l = lfo.next(0.15f);
    if (i % 32 == 0) lp.lowpass(220.0f + 160.0f * (1.0f + l), 2.0f);
    float v = 0.0f;
    for (int k = 0; k < 5; ++k) v += as[k] * saws[k].next(fs[k]);
    float e = std::min(1.0f, t / 1.5f) * std::min(1.0f, (6.0f - t) / 2.0f);
    float hi = 0.04f * hann(t - 1.5f, 4.0f) * high.next(1244.5f - 20.0f * t / 6.0f);
    b[std::size_t(i)] += e * (lp.run(v) + hi);
  }
  add_reverb(b, 0.3f, 0.8f, 0.6f);
  return {std::move(b), false, 0.55f};
}

Clip creepy_singing_metal(Rng& r) {
  // Something metal, far off, bowed by the wind: friction noise ringing high-Q partials.
  Buf b = make(5.0f);
  const float part[] = {523.0f, 811.0f, 1187.0f, 1733.0f, 2411.0f};
  const float amps[] = {1.0f, 0.7f, 0.5f, 0.35f, 0.2f};
  Biquad res[5];
  for (int k = 0; k < 5; ++k) res[k].bandpass(part[k], 90.0f);
  Biquad bowlp;
  bowlp.lowpass(2000.0f, 0.7f);
  OnePole rough;
  rough.set(8.0f);
  const int n = samples_for(3.0f);
  for (int i = 0; i < n; ++i) {
    float t = float(i) / float(kRate);
    float pressure = hann(t, 3.0f) * (0.7f + 0.3f * rough.lp(r.noise() * 4.0f));
    float x = pressure * bowlp.run(r.noise());
    float v = 0.0f;
    for (int k = 0; k < 5; ++k) v += amps[k] * res[k].run(x);
    b[std::size_t(i + samples_for(0.2f))] += 12.0f * v;
  }
  add_reverb(b, 0.45f, 0.85f, 0.5f);
  return {std::move(b), false, 0.5f};
}

Clip creepy_branch(Rng& r) {
  // A branch snaps under something heavy, leaves shift as it moves off, a second snap further.
  Buf b = make(3.4f);
  auto snap = [&](float at_s, float g) {
    int at = samples_for(at_s);
    noise_burst(b, at, r, 0.8f * g, 800.0f, 9000.0f, 0.0003f, 0.006f);
    tick(b, at, r, 0.8f * g, 1800.0f, 6.0f, 0.01f);
    tick(b, at + samples_for(0.012f), r, 0.6f * g, 2600.0f, 7.0f, 0.008f);
    tick(b, at + samples_for(0.03f), r, 0.5f * g, 900.0f, 5.0f, 0.012f);
  };
  snap(0.4f, 1.0f);
  {
    Biquad bp, lp;
    bp.bandpass(3000.0f, 0.8f);
    lp.lowpass(5000.0f, 0.7f);
    OnePole grain;
    grain.set(40.0f);
    int at = samples_for(0.55f), n = samples_for(1.9f);
    for (int i = 0; i < n; ++i) {
      float t = float(i) / float(kRate);
      float burst = std::max(0.0f, grain.lp(r.noise()) * 6.0f);
      float e = hann(t, 1.9f) * (1.0f - 0.5f * t / 1.9f);
      b[std::size_t(at + i)] += 1.3f * e * burst * lp.run(bp.run(r.noise()));
    }
  }
  snap(1.95f, 0.45f);
  add_reverb(b, 0.35f, 0.75f, 0.5f);
  return {std::move(b), false, 0.55f};
}

Clip glitch_music(Rng& r) {
  // Eight seconds at 120 beats a minute: a sick music-box arpeggio in A minor with a tape
  // wobble, a low pulse under it, and bars that stutter and crush. Every rate is a whole
  // number of cycles in the eight seconds, and notes ring on past the end into the start.
  const float body_s = 8.0f;
  const int body = samples_for(body_s);
  const float step_s = 0.25f;  // eighth notes
  Buf b(std::size_t(body + samples_for(2.0f)), 0.0f);
  // A4 C5 E5 D#5 | A4 C5 F5 E5 | ... with a tritone leaning in.
  const int arp[32] = {69, 72, 76, 75, 69, 72, 77, 76, 69, 72, 76, 75, 68, 71, 74, 75,
                       69, 72, 76, 75, 69, 72, 77, 76, 66, 69, 72, 75, 68, 71, 74, 63};
  for (int s = 0; s < 32; ++s) {
    int at = samples_for(step_s * float(s));
    float f = note_hz(arp[s]);
    float g = (s % 4 == 0) ? 0.55f : 0.4f;
    // A small bell: the fundamental rings on, the clangy upper partials die within 0.6 s.
    Ring p0(f, 0.35f, g), p1(f * 2.5f, 0.12f, 0.4f * g), p2(f * 4.5f, 0.1f, 0.3f * g), p3(f * 6.0f, 0.06f, 0.12f * g);
    const int n = samples_for(1.4f), bright = samples_for(0.6f), tail = samples_for(0.2f);
    for (int i = 0; i < n; ++i) {
      float v = p0.next();
      if (i < bright) v += p1.next() + p2.next() + p3.next();
      float a = i < 60 ? float(i) / 60.0f : (i > n - tail ? float(n - i) / float(tail) : 1.0f);
      b[std::size_t(at + i)] += a * v;
    }
  }
  // The pulse: A1, struck every two beats. 55 Hz is 440 whole cycles in the loop.
  {
    Saw saw;
    Biquad lp;
    lp.lowpass(170.0f, 1.2f);
    const float k = std::exp(-1.0f / (0.5f * float(kRate)));
    float env = 0.0f, target = 0.0f;
    const int every = samples_for(1.0f), first = samples_for(0.005f);
    int next_strike = first;
    for (int i = 0; i < int(b.size()); ++i) {
      if (i == next_strike && i < body) {
        target = 1.0f;
        next_strike += every;
      }
      // A 200-sample rise towards each strike, then the decay.
      if (target > 0.0f) {
        env += 1.0f / 200.0f;
        if (env >= target) {
          env = target;
          target = 0.0f;
        }
      } else {
        env *= k;
      }
      b[std::size_t(i)] += 0.7f * env * lp.run(saw.next(55.0f));
    }
  }
  fold_loop(b, body);
  // Tape wobble: the whole loop read through a delay that swings 3.8 ms either way at half a
  // hertz (pitch +-1.2 %), reading round the loop so the seam stays whole.
  {
    Buf src = b;
    const float centre = 0.005f * float(kRate), swing = 0.0038f * float(kRate);
    Sine w;
    for (int i = 0; i < body; ++i) {
      // Read position, kept positive so truncation is the floor.
      float pos = float(i + body) - centre - swing * w.next(0.5f);
      int j = int(pos);
      float u = pos - float(j);
      if (j >= body) j -= body;
      int j1 = j + 1 == body ? 0 : j + 1;
      b[std::size_t(i)] = src[std::size_t(j)] * (1.0f - u) + src[std::size_t(j1)] * u;
    }
  }
  // The glitches, placed away from the seam: stutters (a fragment repeated), crushed bars
  // (held samples, few levels) and bursts of digital noise.
  auto stutter = [&](float from_s, float frag_s, int repeats) {
    int from = samples_for(from_s), frag = samples_for(frag_s);
    Buf piece(b.begin() + from, b.begin() + from + frag);
    fade_in(piece, 64);
    fade_out(piece, 64);
    for (int k = 1; k <= repeats; ++k)
      for (int i = 0; i < frag; ++i) {
        std::size_t j = std::size_t(from + k * frag + i);
        float w = (i < 64 || i >= frag - 64) ? 0.5f : 1.0f;
        b[j] = b[j] * (1.0f - w) + piece[std::size_t(i)];
      }
  };
  auto crush = [&](float from_s, float len_s, int hold, float levels) {
    int from = samples_for(from_s), n = samples_for(len_s);
    float held = 0.0f;
    for (int i = 0; i < n; ++i) {
      float& s = b[std::size_t(from + i)];
      if (i % hold == 0) held = std::round(s * levels) / levels;
      float w = hann(float(i), float(n));
      s = s * (1.0f - w) + held * w;
    }
  };
  stutter(2.75f, 0.0625f, 3);
  crush(3.0f, 0.5f, 9, 6.0f);
  stutter(5.5f, 0.125f, 2);
  crush(6.25f, 0.6f, 14, 4.0f);
  for (float at : {3.6f, 6.9f}) {
    int n = samples_for(0.08f);
    int from = samples_for(at);
    float held = 0.0f;
    for (int i = 0; i < n; ++i) {
      if (i % 30 == 0) held = r.noise();
      b[std::size_t(from + i)] += 0.25f * hann(float(i), float(n)) * held;
    }
  }
  add_reverb_loop(b, 0.25f, 0.7f, 0.5f);
  return {std::move(b), true, 0.75f};
}

Clip wind_loop(Rng& r) {
  // Wind in the canopy: a moving band of noise with slow gusts, a thin whistle in the
  // branches, a low rumble, and leaves stirring at the top of each gust. Every slow curve has
  // a whole number of cycles in the ten seconds.
  const float body_s = 10.0f;
  const int body = samples_for(body_s), xf = samples_for(1.0f);
  Buf b(std::size_t(body + xf), 0.0f);
  Sine l1, l2, l3, l4;
  Biquad band, whistle, rumble, leaves;
  leaves.bandpass(3500.0f, 0.8f);
  rumble.lowpass(110.0f, 0.7f);
  OnePole grain;
  grain.set(30.0f);
  float gust = 0.0f;
  for (int i = 0; i < int(b.size()); ++i) {
    if (i % 32 == 0) {  // the slow curves, at control rate (the phases advance 32 samples)
      float a = l1.next(0.1f * 32.0f), c = l2.next(0.3f * 32.0f), d = l3.next(0.2f * 32.0f), w = l4.next(0.5f * 32.0f);
      gust = std::clamp(0.5f + 0.3f * a + 0.15f * c + 0.1f * d, 0.0f, 1.0f);
      band.bandpass(380.0f + 260.0f * gust, 0.9f);
      whistle.bandpass(1100.0f + 300.0f * (0.5f + 0.5f * d) + 40.0f * w, 7.0f);
    }
    float n = r.noise();
    float v = 0.6f * (0.3f + gust) * band.run(n) + 0.5f * gust * gust * whistle.run(r.noise()) +
              0.5f * rumble.run(r.noise()) * 6.0f;
    float g = std::max(0.0f, gust - 0.6f) * 2.5f;
    float crackle = std::max(0.0f, grain.lp(r.noise()) * 8.0f);
    v += 0.3f * g * crackle * leaves.run(r.noise());
    b[std::size_t(i)] = v;
  }
  crossfade_loop(b, body, xf, true);
  return {std::move(b), true, 0.45f};
}

Clip happy_birthday(Rng& r) {
  // The old tune on a music box: metal tines (a fundamental, its bending mode far above, the
  // pluck), a little out of tune, a bass tine on each bar, and a spring that runs down in the
  // last line.
  struct Note {
    int midi;
    float beats;
  };
  // G G A G C B | G G A G D C | G G G E C B A | F F E C D C  (C major, from G5)
  const Note tune[] = {{79, 0.75f}, {79, 0.25f}, {81, 1}, {79, 1}, {84, 1}, {83, 2},     {79, 0.75f},
                       {79, 0.25f}, {81, 1},     {79, 1}, {86, 1}, {84, 2}, {79, 0.75f}, {79, 0.25f},
                       {91, 1},     {88, 1},     {84, 1}, {83, 1}, {81, 2}, {89, 0.75f}, {89, 0.25f},
                       {88, 1},     {84, 1},     {86, 1}, {84, 3}};
  // Bass on the bars (beat, note): C, G, G, C, C, F, C/G, C.
  const Note bass[] = {{60, 1}, {55, 4}, {55, 7}, {60, 10}, {60, 13}, {53, 16}, {60, 20}, {55, 22}, {60, 23}};
  const float beat_s = 0.56f;
  // Time of a beat, slowing by a quarter through the last line (from beat 19).
  auto when = [&](float beat) {
    if (beat <= 19.0f) return beat * beat_s;
    float x = beat - 19.0f;
    return 19.0f * beat_s + beat_s * (x + 0.25f * x * x / 7.0f);
  };
  Buf b = make(when(26.0f) + 3.0f);
  auto tine = [&](float t_s, int midi, float gain) {
    float f = note_hz(midi) * std::exp2(r.range(-4.0f, 4.0f) / 1200.0f);
    int at = samples_for(t_s), n = samples_for(2.3f);
    float f2 = f * 17.55f;
    Ring p0(f, 0.7f, 1.0f), p1(f * 6.27f, 0.12f, 0.25f), p2(f2, 0.05f, f2 < 16000.0f ? 0.08f : 0.0f);
    // The upper modes die fast; stop computing them once they are gone.
    const int n1 = samples_for(0.85f), n2 = samples_for(0.35f);
    const int fade = 4000, atk = 20;
    for (int i = 0; i < n && at + i < int(b.size()); ++i) {
      float v = p0.next();
      if (i < n1) v += p1.next();
      if (i < n2) v += p2.next();
      float g = gain;
      if (i < atk) g *= float(i) * (1.0f / float(atk));
      if (i > n - fade) g *= float(n - i) * (1.0f / float(fade));
      b[std::size_t(at + i)] += g * v;
    }
    tick(b, at, r, 0.1f * gain, 5000.0f, 2.0f, 0.002f);
  };
  float beat = 0.0f;
  for (const Note& n : tune) {
    tine(0.05f + when(beat), n.midi, 0.5f);
    beat += n.beats;
  }
  for (const Note& n : bass) tine(0.05f + when(n.beats), n.midi, 0.3f);
  add_reverb(b, 0.25f, 0.6f, 0.4f);
  return {std::move(b), false, 0.7f};
}

}  // namespace tw::content::recipes
