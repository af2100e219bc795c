#pragma once
// Our own (not the design's): the brightness screen, shown once at the first start (before the
// menu can be used) and again from the accessibility settings. It shows a patch of the night's
// darkest ground as the night lights it, with a symbol of a slightly lighter ground on it, and
// a slider for the light map's exposure: the player moves it until the symbol only just shows.
// Both are lit the night's way under the exposure in use, so what is judged here is what the
// night will look like.
//
// The slider follows Left / Right (A / D, the pad's d-pad) a tenth at a time, and a mouse or a
// finger held on its track. Done (Enter, Space, the pad's A, Escape, B, or a click on it)
// closes the screen and records that the brightness was set.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/ui.hpp"

class BrightnessScreen : public tw::Component {
  TW_COMPONENT(BrightnessScreen)
 public:
  // The symbol's ground is this much lighter than the darkest ground (relative luminance, as a
  // factor): at the authored exposure a dim screen hides it and a well-set one barely shows it.
  static constexpr float kSymbolLift = 1.3f;
  static constexpr int kPatchPixels = 64;  // the darkest ground is looked for in squares this big

  tw::SpriteRef groundSprite;              // the night's ground picture (set by the scene)
  tw::Ref<tw::Image> ground;               // shows the darkest patch of it
  std::vector<tw::Ref<tw::Image>> symbol;  // the parts of the symbol on it
  tw::Ref<tw::GameObject> track;           // the slider's track (a Button: the pointer's target)
  tw::Ref<tw::GameObject> knob;            // moved along the track, a child of it
  tw::Ref<tw::Text> valueLabel;

  // True while the settings have never recorded the brightness: the first start.
  static bool Wanted();
  // Shows the screen; onClose runs when it closes. Opened by a press (a settings row), that
  // press is not seen by it; at the first start (byPress false) the first key counts.
  void Open(std::function<void()> onClose, bool byPress = true);
  // Records the brightness as set, saves, hides the screen and runs the close listener.
  void Done();
  bool shown() const;
  // Steps the exposure by tenths (by -1 or +1); SetExposure takes any value in range.
  void Step(int by);
  void SetExposure(float exposure, bool save);
  // The darkest patch's mean colour (its albedo, before any light), found at the start.
  tw::Color patchAlbedo() const { return patchAlbedo_; }

  void start() override;
  void update() override;
  void late_update() override;
  void fields(tw::Fields& f) override;

 private:
  void FindDarkestPatch();
  bool PointerX(float& x, bool& last);
  std::function<void()> onClose_;
  std::uint64_t openedFrame_ = UINT64_MAX;
  int dragPointer_ = -2;
  bool patchFound_ = false;
  tw::Color patchAlbedo_{0, 0, 0, 1};
  tw::SpriteRef patch_;
};
