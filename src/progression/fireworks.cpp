/*
 * Launches bursts of rising fireworks and runs each one from flight to explosion and removal. The
 * launcher's sequence copies a template, fills in randomised values and then waits before the next
 * copy. From there each fireWork runs by itself: it flies while idle, and Explode switches the
 * state, which ends the flight and leaves only the timed removal.
 */
#include "progression/fireworks.hpp"

#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

// ---- fireWork ----------------------------------------------------------------------------

void fireWork::fields(tw::Fields& f) {
  f.add("startPos", startPos);
  f.add("explosionHeight", explosionHeight);
  f.add("explosionAfterTime", explosionAfterTime);
  f.add("speed", speed);
  f.add("anim", anim);
  f.add("audioS", audioS);
  f.add("fireworkState", fireworkState, {"idle", "explosion"});
  f.add("timer", timer);
}

void fireWork::start() {
  if (audioS) {
    audioS->clip = idleSound;
    audioS->play();
  }
  // startPos has to be set before this runs; SpawnFireworks writes it right after making the copy,
  // with no wait between.
  transform().set_position({startPos.x, startPos.y, 0});
}

void fireWork::update() {
  if (fireworkState == fireworkStates::idle) Fly();
}

void fireWork::Fly() {
  const float dt = tw::time().delta_time();
  const tw::Vec3 p = transform().position();
  transform().set_position({p.x, p.y + speed * dt, 0});
  // Any value other than 0 selects the timer, and explosionHeight is then ignored. A negative time
  // bursts on the first step.
  if (explosionAfterTime != 0) {
    timer += dt;
    if (timer > explosionAfterTime) Explode();
  } else if (transform().position().y >= explosionHeight) {
    Explode();
  }
}

void fireWork::Explode() {
  // Leaving idle stops update from calling Fly, so the burst happens once.
  fireworkState = fireworkStates::explosion;
  if (anim) anim->set_bool("explode", true);
  if (audioS) {
    audioS->stop();
    audioS->loop = false;
    if (explosionSound) audioS->play_one_shot(explosionSound);
  }
  // The removal is delayed so that the animation and the bang have time to play.
  scene().destroy(game_object(), kBurstSeconds);
}

// ---- FireworkLauncher --------------------------------------------------------------------

void FireworkLauncher::fields(tw::Fields& f) {
  f.add("firework", firework);
  f.add("spawnX", spawnX);
  f.add("spawnY", spawnY);
  f.add("spawnOffsetX", spawnOffsetX);
  f.add("spawnOffsetY", spawnOffsetY);
  f.add("lifeTime", lifeTime);
  f.add("lifeOffsetTime", lifeOffsetTime);
  f.add("spawnOffsetSize", spawnOffsetSize);
  f.add("randomizeColor", randomizeColor);
  f.add("spawnSpeed", spawnSpeed);
  f.add("spawnOffsetSpeed", spawnOffsetSpeed);
  // The handler reads its arguments by position, so the order of this parameter list and the
  // indices 0, 1 and 2 must change together.
  f.op("LaunchFireworksBurst",
       {tw::param_int("fireworkNum", "12"), tw::param_float("spawnDelay", "0.1"),
        tw::param_float("delayRandomOffset", "0.3")},
       [this](const tw::OpArgs& a) { LaunchFireworksBurst(a.get_int(0), a.get_float(1), a.get_float(2)); });
}

void FireworkLauncher::LaunchFireworksBurst(int fireworkNum, float spawnDelay, float delayRandomOffset) {
  // Each call starts its own sequence, so a second burst runs alongside one still in progress.
  start_sequence(SpawnFireworks(fireworkNum, spawnDelay, delayRandomOffset));
}

tw::Sequence FireworkLauncher::SpawnFireworks(int fireworkNum, float delay, float delayRandomOffset) {
  tw::Random& rnd = tw::random();
  for (int i = 0; i < fireworkNum; ++i) {
    if (!firework) {
      tw::log_error("FireworkLauncher " + name() + ": no firework template, burst skipped");
      co_return;
    }
    const tw::Vec3 at = transform().position();
    tw::GameObject& copy = scene().instantiate(*firework, at, tw::Vec3{}, &game_object());
    fireWork* fir = copy.get_component<fireWork>();
    if (!fir) {
      tw::log_error("FireworkLauncher " + name() + ": the firework template has no fireWork, burst skipped");
      // Removes the copy just made, which would otherwise stay in the scene with nothing to move
      // or end it.
      scene().destroy(copy);
      co_return;
    }
    // The draws in this order, so a seed replays the same burst.
    const float x = spawnX + rnd.range(-spawnOffsetX, spawnOffsetX) + at.x;
    const float y = spawnY + rnd.range(-spawnOffsetY, spawnOffsetY) + at.y;
    fir->startPos = {x, y};
    // An offset of 0.2 gives a factor from 0.8 to 1.2, the same on all axes so the shape is kept.
    const float s = 1 + rnd.range(-spawnOffsetSize, spawnOffsetSize);
    copy.transform().set_local_scale({s, s, s});
    fir->speed = spawnSpeed + rnd.range(-spawnOffsetSpeed, spawnOffsetSpeed);
    // A lifeTime of 1 with an offset of 0.25 gives 0.75 to 1.25 seconds. A sum of exactly 0 would
    // switch the firework to bursting by height.
    fir->explosionAfterTime = lifeTime + rnd.range(-lifeOffsetTime, lifeOffsetTime);
    if (randomizeColor) RandomizeColor(*fir);
    // A delay of 0.1 with an offset of 0.3 ranges from -0.2 to 0.4, so negative waits are an
    // expected result.
    const float wait = delay + rnd.range(-delayRandomOffset, delayRandomOffset);
    // A spacing at or below zero still lets a frame pass: one firework per frame at most, also
    // when the burst was started from an update (whose sequences resume in the same frame).
    if (wait > 0) co_await tw::wait(wait);
    else co_await tw::next_frame();
  }
}

void FireworkLauncher::RandomizeColor(fireWork& fir) {
  tw::Random& rnd = tw::random();
  const int k = rnd.range(1, 4);
  const float r1 = rnd.range(0.0f, 0.2f);
  const float r2 = rnd.range(0.0f, 0.2f);
  tw::SpriteRenderer* sr = fir.get_component<tw::SpriteRenderer>();
  // Tested after the three draws, so a firework without a sprite uses up as many random numbers as
  // one with it.
  if (!sr) return;
  const tw::Color c = sr->color;
  // Red goes to minus the amount (drawn as none) in the two cyan cases, not down by it.
  switch (k) {
    // For white with r1 = 0.1 and r2 = 0.2 this gives (1, 0.9, 0.8), a warm tint. Alpha becomes 1
    // in every case, whatever it was.
    case 1: sr->color = {c.r, c.g - r1, c.b - r2, 1}; break;
    case 2: sr->color = {-r1, c.g, c.b - r2, 1}; break;
    default: sr->color = {-r1, c.g - r2, c.b, 1}; break;
  }
}
