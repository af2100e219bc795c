/*
 * Moves the home from day to night on a single timer. While the stored level is the first night,
 * update blends the global light from its day to its night values, and Nigth ends the day once the
 * timer has passed cycleDuration; at any other level InstantNight sets the end values at once.
 * Both ways turn the bed into the place to sleep through BedGoesToSleep, then set over_ and
 * disable the component, so the change happens only once.
 */
#include "home/day_night_cycle.hpp"

#include "common/keys.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/time.hpp"
#include "progression/fade_class.hpp"

namespace {
constexpr float kNightLightFadeSeconds = 3.0f;
constexpr int kBedPriority = 3;
}  // namespace

void DayNightCycle::start() {
  if (!globalLight || !nightLight || !bed || !eventR)
    tw::log_warning("DayNightCycle on " + name() + ": a light, the bed or the writer is missing; that part is skipped");
  if (nightLight) nightLight->intensity = 0;
  if (globalLight) globalLight->color = dayColor;
}

void DayNightCycle::update() {
  if (over_) return;
  if (tw::prefs().get_int(keys::kLevel) != keys::kFirstNight) {
    InstantNight();
    over_ = true;
    set_enabled(false);
    return;
  }
  // Tested before this frame's time is added: night falls one frame after the day is full.
  if (timer > cycleDuration) {
    Nigth();
    return;
  }
  timer += tw::time().delta_time();
  // A day of no length is night already (and would divide by zero).
  const float t = cycleDuration > 0 ? tw::clamp01(timer / cycleDuration) : 1.0f;
  if (globalLight) {
    // With the default intensities of 8 and 3, half a day gone gives t = 0.5 and an intensity of
    // 5.5.
    globalLight->intensity = tw::lerpf(StartIntensity, EndIntensity, t);
    globalLight->color = tw::Color::lerp(dayColor, nightColor, t);
  }
}

void DayNightCycle::Nigth() {
  start_sequence(fadeClass::FadeLight::StartFade(nightLight, kNightLightFadeSeconds, nightLightInt, false));
  BedGoesToSleep();
  // During a phone dialogue the call was taken; otherwise it is missed now.
  if (eventR && eventR->currState != EventReciever::State::dialogue) eventR->AnserwPhone();
  over_ = true;
  set_enabled(false);
}

// Sets directly what Nigth reaches by fading, and leaves the phone alone: no call is missed on
// this path.
void DayNightCycle::InstantNight() {
  if (nightLight) nightLight->intensity = nightLightInt;
  if (globalLight) {
    globalLight->intensity = EndIntensity;
    globalLight->color = nightColor;
  }
  BedGoesToSleep();
}

void DayNightCycle::BedGoesToSleep() {
  if (!bed) return;
  bed->textMessage = "Go to bed";
  bed->act = EventReciever::actions::Sleep;
  bed->withButton = true;
  bed->priority = kBedPriority;
  bed->CreateCollider();
}

void DayNightCycle::fields(tw::Fields& f) {
  f.add("cycleDuration", cycleDuration);
  f.add("globalLight", globalLight);
  f.add("nightLight", nightLight);
  f.add("nightLightInt", nightLightInt);
  f.add("eventR", eventR);
  f.add("timer", timer);
  f.add("intensity", intensity);
  f.add("StartIntensity", StartIntensity);
  f.add("EndIntensity", EndIntensity);
  f.add("nightColor", nightColor);
  f.add("dayColor", dayColor);
  f.add("bed", bed);
  f.add("phone", phone);
}
