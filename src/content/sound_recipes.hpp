#pragma once
// The recipes behind night_sounds(), and the small events they share (a thump, a resonant
// tick, a noise burst). Private to src/content.
#include "content/sound_synth.hpp"

namespace tw::content::recipes {

using synth::Buf;
using synth::Rng;

// A rendered clip before the common finish (DC removal, end fade, level).
struct Clip {
  Buf samples;
  bool loop = false;
  float peak = 0.8f;  // level the finish scales the loudest sample to (at most 0.9)
};

// ---- shared events: each adds into `b` starting at sample `at` (clipped at the end) ----

// Low noise thud (lowpassed noise, short attack, exponential decay).
void thump(Buf& b, int at, Rng& r, float gain, float lp_hz, float tau);
// Sine that drops in pitch from f0 to f1 over `glide_s`, driven softly for audible harmonics.
void boom(Buf& b, int at, float gain, float f0, float f1, float glide_s, float tau, float drive = 1.0f);
// Resonant noise click: a band-passed burst ringing at `hz`.
void tick(Buf& b, int at, Rng& r, float gain, float hz, float q, float tau);
// Band-limited noise between hp_hz and lp_hz with a linear attack and exponential decay.
void noise_burst(Buf& b, int at, Rng& r, float gain, float hp_hz, float lp_hz, float attack, float tau);
// Dry leaves under a foot: a heel thud, a spray of crackles and a short rustle.
void leaf_step(Buf& b, int at, Rng& r, float gain);
// Breath through two formants (pants, whispers, exhales); `len` seconds under a Hann window.
void breath(Buf& b, int at, Rng& r, float gain, float len, float f1, float f2, float q);

// Stick-slip friction (creaking wood, strained bark): an impulse train at rate_hz(t) through
// `bands` resonators (at most 6), under a Hann window of n samples.
void creak(Buf& b, int at, int n, Rng& r, float gain, float (*rate_hz)(float), const float* freqs, const float* gains,
           int bands, float q);

// ---- recipes ----
Clip footstep_forest(Rng& r);
Clip footstep_rain(Rng& r);
Clip swing(Rng& r);
Clip stab(Rng& r);
Clip death(Rng& r);
Clip heartbeat(Rng& r);
Clip dog_run(Rng& r);
Clip dog_bite(Rng& r);
Clip dog_death(Rng& r);
Clip giant_walk(Rng& r);
Clip giant_stomp(Rng& r);
Clip spider_sound(Rng& r);
Clip spider_scare(Rng& r);
Clip crows(Rng& r);

Clip totem_shatter(Rng& r);
Clip trap_click(Rng& r);
Clip cannon_shot(Rng& r);
Clip bullet_fly(Rng& r);
Clip eye_use(Rng& r);
Clip revive_tick(Rng& r);
Clip ui_click(Rng& r);
Clip typing(Rng& r);

Clip creepy_howl(Rng& r);
Clip creepy_creak(Rng& r);
Clip creepy_whispers(Rng& r);
Clip creepy_drone(Rng& r);
Clip creepy_singing_metal(Rng& r);
Clip creepy_branch(Rng& r);
Clip glitch_music(Rng& r);
Clip wind_loop(Rng& r);
Clip happy_birthday(Rng& r);

// The reward screen (sound_rewards.cpp).
Clip soul_chorus(Rng& r);
Clip soul_collect(Rng& r);
Clip firework_hiss(Rng& r);
Clip firework_bang(Rng& r);
// The home (sound_home.cpp).
Clip rain_loop(Rng& r);
Clip phone_ring(Rng& r);
Clip bed_rustle(Rng& r);

// The perk shop (sound_shop.cpp).
Clip shop_idle(Rng& r);
Clip shop_buy(Rng& r);
Clip shop_no_money(Rng& r);
Clip shop_exit(Rng& r);

}  // namespace tw::content::recipes
