/*
 * Moves a volume, an intensity or a colour from its present value to a target over a set time, one
 * step per frame. The three sequences share one pattern: read the start value once, add the
 * frame's delta, write the blend, then wait for the next frame.
 */
#include "progression/fade_class.hpp"

#include "platform/core/time.hpp"

float fadeClass::addTime(bool unscaledTime) {
  return unscaledTime ? tw::time().unscaled_delta_time() : tw::time().delta_time();
}

namespace {
// The callers' loop condition guarantees a duration above 0 here. An elapsed 0.52 of 0.5 seconds
// gives 1.04, which the clamp turns into 1.
float fade_t(float elapsed, float duration) { return tw::clamp01(elapsed / duration); }
}  // namespace

tw::Sequence fadeClass::FadeAudioSource::StartFade(tw::Ref<tw::AudioSource> audioSource, float duration,
                                                   float targetVolume, bool unscaledTime) {
  if (!audioSource) co_return;
  float elapsed = 0;
  // Kept fixed for the whole fade: blending from the current volume instead would bend the
  // straight line into a curve.
  const float start = audioSource->volume;
  while (elapsed < duration) {
    if (!audioSource) co_return;
    elapsed += addTime(unscaledTime);
    audioSource->volume = tw::lerpf(start, targetVolume, fade_t(elapsed, duration));
    co_await tw::next_frame();
  }
}

tw::Sequence fadeClass::FadeLight::StartFade(tw::Ref<tw::Light2D> light2D, float duration, float targetIntensity,
                                             bool unscaledTime) {
  if (!light2D) co_return;
  float elapsed = 0;
  const float start = light2D->intensity;
  while (elapsed < duration) {
    // Tested again after each wait, since the light can be destroyed between frames.
    if (!light2D) co_return;
    elapsed += addTime(unscaledTime);
    light2D->intensity = tw::lerpf(start, targetIntensity, fade_t(elapsed, duration));
    co_await tw::next_frame();
  }
}

tw::Sequence fadeClass::FadeSprite::StartFade(tw::Ref<tw::SpriteRenderer> sprite, float duration, tw::Color targetColor,
                                              bool unscaledTime) {
  if (!sprite) co_return;
  float elapsed = 0;
  const tw::Color start = sprite->color;
  while (elapsed < duration) {
    if (!sprite) co_return;
    elapsed += addTime(unscaledTime);
    // One t for all four channels: colour and alpha move together.
    sprite->color = tw::Color::lerp(start, targetColor, fade_t(elapsed, duration));
    co_await tw::next_frame();
  }
}
