// The home's sounds: rain on the window, the old telephone's bell, the bed taking a tired body.
#include <algorithm>

#include "content/sound_recipes.hpp"

namespace tw::content::recipes {

using namespace synth;

namespace {
Buf make(float seconds) { return Buf(std::size_t(samples_for(seconds)), 0.0f); }
}  // namespace

Clip rain_loop(Rng& r) {
  // Rain heard from inside: a soft hiss through the glass, the low drum of the roof, drops
  // ticking on the pane and now and then a heavier drip from the gutter.
  const float body_s = 6.0f;
  const int body = samples_for(body_s), xf = samples_for(0.5f);
  Buf b(std::size_t(body + xf), 0.0f);
  Biquad hp, lp, roof;
  hp.highpass(900.0f, 0.7f);
  lp.lowpass(4200.0f, 0.7f);  // the glass takes the top off
  roof.lowpass(240.0f, 0.7f);
  for (float& s : b) s = 0.2f * lp.run(hp.run(r.noise())) + 0.45f * roof.run(r.noise());
  const int drops = int(45.0f * float(b.size()) / float(kRate));
  for (int k = 0; k < drops; ++k) {
    const int at = int(r.uniform() * float(b.size()));
    tick(b, at, r, r.range(0.04f, 0.16f), r.range(1800.0f, 5000.0f), r.range(3.0f, 8.0f), r.range(0.002f, 0.006f));
  }
  for (int k = 0; k < 5; ++k) {
    const int at = int(r.uniform() * float(body));
    boom(b, at, 0.18f, 900.0f, 520.0f, 0.03f, 0.04f);  // a fat drop from the gutter
  }
  crossfade_loop(b, body, xf, true);
  return {std::move(b), true, 0.5f};
}

Clip phone_ring(Rng& r) {
  // An old bell telephone: the clapper beats two bells twenty times a second, ring-ring, then
  // a long wait. Four seconds, looped.
  const float body_s = 4.0f;
  const int body = samples_for(body_s);
  Buf b(std::size_t(body + samples_for(0.5f)), 0.0f);
  for (float start : {0.0f, 0.6f}) {
    const int at = samples_for(start);
    const int n = samples_for(0.4f);
    for (int k = 0; k < 8; ++k) {
      const int hit = at + k * n / 8;
      const bool left = k % 2 == 0;
      // Each strike rings on; the partials of a small steel bell.
      Ring a(left ? 1170.0f : 1290.0f, 0.09f, 0.5f), c(left ? 2710.0f : 2930.0f, 0.05f, 0.22f),
          d(left ? 4300.0f : 4560.0f, 0.02f, 0.1f);
      for (int i = 0; i < samples_for(0.5f) && hit + i < int(b.size()); ++i)
        b[std::size_t(hit + i)] += a.next() + c.next() + d.next();
      tick(b, hit, r, 0.08f, 3400.0f, 2.0f, 0.002f);  // the clapper itself
    }
  }
  fold_loop(b, body);
  return {std::move(b), true, 0.6f};
}

Clip bed_rustle(Rng& r) {
  // Lying down: the springs give under the weight, the sheets are pulled up, a last creak.
  Buf b = make(1.8f);
  const float springs[] = {210.0f, 460.0f, 980.0f};
  const float gains[] = {0.6f, 0.4f, 0.25f};
  creak(
      b, samples_for(0.05f), samples_for(0.5f), r, 0.5f, [](float t) { return 18.0f + 30.0f * t; }, springs, gains, 3,
      9.0f);
  thump(b, samples_for(0.1f), r, 0.5f, 180.0f, 0.05f);
  noise_burst(b, samples_for(0.45f), r, 0.35f, 700.0f, 5000.0f, 0.25f, 0.3f);  // sheets
  noise_burst(b, samples_for(0.9f), r, 0.2f, 900.0f, 4500.0f, 0.15f, 0.2f);
  creak(
      b, samples_for(1.25f), samples_for(0.35f), r, 0.3f, [](float t) { return 12.0f + 10.0f * t; }, springs, gains, 3,
      9.0f);
  return {std::move(b), false, 0.55f};
}

}  // namespace tw::content::recipes
