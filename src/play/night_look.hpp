#pragma once
// Our own: the night's ambient light and colour grade, in one place for the night scene that
// is lit by them and for the brightness screen that shows the night's darkest ground under
// them. The torch, the pools and the giants' cones come on top of this.
#include <algorithm>

#include "platform/core/math.hpp"

namespace night_look {

// Darkness: the ambient is barely there; the torch and a few pools of light do the seeing.
inline constexpr float kAmbient = 0.5f;
inline constexpr tw::Color kAmbientColor{0.62f, 0.7f, 1.0f, 1};
// The camera's colour grade: a cold tint over the lit world.
inline constexpr tw::Color kGradingTint{0.82f, 0.88f, 1.05f, 1};
inline constexpr float kGradingSaturation = 0.7f;

// What the ambient alone does to a lit pixel of the night under the light map's exposure, as
// the renderer composes it: the light clamped to 1 per channel, then the grade's tint (also
// clamped). Ground albedo times this is the ground as the night draws it away from any light.
inline tw::Color ambient_light(float exposure) {
  auto c01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  const float k = kAmbient * exposure;
  return {c01(kAmbientColor.r * k) * c01(kGradingTint.r), c01(kAmbientColor.g * k) * c01(kGradingTint.g),
          c01(kAmbientColor.b * k) * c01(kGradingTint.b), 1};
}

}  // namespace night_look
