// The perk shop at home: its idle loop while the menu is open, a purchase, a refused purchase,
// and the menu closing.
#include <algorithm>
#include <cmath>

#include "content/sound_recipes.hpp"

namespace tw::content::recipes {

using namespace synth;

namespace {
Buf make(float seconds) { return Buf(std::size_t(samples_for(seconds)), 0.0f); }

float note_hz(int midi) { return 440.0f * std::exp2(float(midi - 69) / 12.0f); }

// A small bell: a fundamental and two inharmonic partials, struck softly.
void bell(Buf& b, int at, float hz, float gain, float tau) {
  Ring p0(hz, tau, 1.0f), p1(hz * 2.76f, tau * 0.45f, 0.35f), p2(hz * 5.4f, tau * 0.2f, 0.15f);
  const int n = samples_for(6.9f * tau);
  const int atk = 30;
  for (int i = 0; i < n && at + i < int(b.size()); ++i) {
    float g = i < atk ? gain * float(i) / float(atk) : gain;
    if (at + i >= 0) b[std::size_t(at + i)] += g * (p0.next() + p1.next() + p2.next());
  }
}
}  // namespace

Clip shop_idle(Rng& r) {
  // A dim room after dark: a low, slowly breathing organ chord, a clock on the wall, and now
  // and then a music-box note hanging in the air. Eight seconds; every slow curve has a whole
  // number of cycles in them.
  const float body_s = 8.0f;
  const int body = samples_for(body_s), xf = samples_for(0.5f);

  // The chord: A2, E3, C4 (a minor), each two detuned saws under one closing lowpass.
  Buf bed(std::size_t(body + xf), 0.0f);
  const float fs[] = {110.0f, 110.25f, 165.0f, 164.75f, 261.625f, 262.0f};
  const float as[] = {0.5f, 0.5f, 0.35f, 0.35f, 0.12f, 0.12f};
  Saw saws[6];
  for (Saw& s : saws) s.ph.p = r.uniform();
  Sine breath, shimmer;
  Biquad lp;
  for (int i = 0; i < int(bed.size()); ++i) {
    if (i % 32 == 0) {                           // the slow curves at control rate (the phases advance 32 samples)
      float slow = breath.next(0.125f * 32.0f);  // one breath per eight seconds
      float sh = shimmer.next(0.5f * 32.0f);
      lp.lowpass(330.0f + 120.0f * slow + 20.0f * sh, 0.9f);
    }
    float v = 0.0f;
    for (int k = 0; k < 6; ++k) v += as[k] * saws[k].next(fs[k]);
    bed[std::size_t(i)] = lp.run(v);
  }
  crossfade_loop(bed, body, xf, false);

  // Events folded over the loop point: the clock's tick each second, the tock a little duller,
  // and four notes of the music box, far apart.
  Buf ev = make(body_s + 3.0f);
  for (int k = 0; k < 8; ++k) {
    int at = samples_for(0.02f + float(k));
    tick(ev, at, r, k % 2 ? 0.16f : 0.2f, k % 2 ? 1700.0f : 2300.0f, 4.0f, 0.006f);
  }
  const int notes[] = {76, 72, 69, 71};  // E5 C5 A4 B4
  for (int k = 0; k < 4; ++k)
    bell(ev, samples_for(0.6f + 2.0f * float(k) + r.range(-0.03f, 0.03f)), note_hz(notes[k]), 0.22f, 0.9f);
  fold_loop(ev, body);

  for (int i = 0; i < body; ++i) bed[std::size_t(i)] = 0.6f * bed[std::size_t(i)] + ev[std::size_t(i)];
  add_reverb_loop(bed, 0.3f, 0.7f, 0.5f);
  return {std::move(bed), true, 0.45f};
}

Clip shop_buy(Rng& r) {
  // Souls paid: a coin dropped on wood, then two bells rising a fifth, with a soft sigh of air
  // as the soul goes.
  Buf b = make(1.6f);
  thump(b, 0, r, 0.5f, 700.0f, 0.02f);
  tick(b, 0, r, 0.6f, 4200.0f, 8.0f, 0.05f);
  tick(b, samples_for(0.07f), r, 0.35f, 4400.0f, 8.0f, 0.03f);
  bell(b, samples_for(0.1f), note_hz(81), 0.35f, 0.35f);   // A5
  bell(b, samples_for(0.22f), note_hz(88), 0.35f, 0.45f);  // E6
  noise_burst(b, samples_for(0.12f), r, 0.12f, 1500.0f, 6000.0f, 0.15f, 0.2f);
  add_reverb(b, 0.25f, 0.6f, 0.4f);
  return {std::move(b), false, 0.7f};
}

Clip shop_no_money(Rng& r) {
  // Not enough souls: two dull, falling knocks on an empty box.
  Buf b = make(0.7f);
  for (int k = 0; k < 2; ++k) {
    int at = samples_for(0.16f * float(k));
    boom(b, at, 0.7f, k ? 150.0f : 190.0f, k ? 110.0f : 150.0f, 0.08f, 0.06f, 2.0f);
    thump(b, at, r, 0.4f, 400.0f, 0.03f);
  }
  add_reverb(b, 0.15f, 0.4f, 0.6f);
  return {std::move(b), false, 0.65f};
}

Clip shop_exit(Rng& r) {
  // The menu closes like a lid: a wooden slide, then its knock.
  Buf b = make(0.8f);
  const int slide = samples_for(0.18f);
  Biquad bp;
  bp.bandpass(900.0f, 1.2f);
  for (int i = 0; i < slide; ++i) b[std::size_t(i)] += 0.4f * hann(float(i), float(slide)) * bp.run(r.noise());
  thump(b, slide, r, 0.8f, 300.0f, 0.04f);
  tick(b, slide, r, 0.4f, 1200.0f, 3.0f, 0.01f);
  add_reverb(b, 0.2f, 0.5f, 0.5f);
  return {std::move(b), false, 0.6f};
}

}  // namespace tw::content::recipes
