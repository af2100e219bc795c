#pragma once
// Linear fades of one property of one target: an audio source's volume, a 2D light's intensity,
// a sprite's colour. Each StartFade only builds the sequence; the caller starts it on one of its
// own components, so the fade ends with that component's sequences.
//
//   start_sequence(fadeClass::FadeLight::StartFade(light, 1.0f, 0.0f, true));
//
// Nothing is read from the target until the sequence starts. The first write already carries one
// frame's delta (t = delta / duration), the write that reaches the duration sets the target value
// exactly, and a duration of 0 or less ends at once without writing. A fade whose target is gone
// ends quietly at that step.
#include "platform/audio/audio_source.hpp"
#include "platform/core/sequence.hpp"
#include "platform/render/render_components.hpp"

class fadeClass {
 public:
  class FadeAudioSource {
   public:
    static tw::Sequence StartFade(tw::Ref<tw::AudioSource> audioSource, float duration, float targetVolume,
                                  bool unscaledTime);
  };
  class FadeLight {
   public:
    static tw::Sequence StartFade(tw::Ref<tw::Light2D> light2D, float duration, float targetIntensity,
                                  bool unscaledTime);
  };
  class FadeSprite {
   public:
    static tw::Sequence StartFade(tw::Ref<tw::SpriteRenderer> sprite, float duration, tw::Color targetColor,
                                  bool unscaledTime);
  };

 private:
  // The last frame's real delta when unscaledTime, else its scaled delta.
  static float addTime(bool unscaledTime);
};
