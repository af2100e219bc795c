#pragma once
// Our own (not the design's): how the spider's picture shows, by the jump-scare setting. On the
// picture's object beside its sprite; the spider still activates and removes the object as
// designed, this only sets what is drawn while it is there:
//   Full         as authored (faded in and out under reduce flashing),
//   Dimmed       at a third of its strength, faded in and out,
//   CaptionOnly  nothing drawn; the caption "[spider]" says what happened.
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

class ScarePicture : public tw::Component {
  TW_COMPONENT(ScarePicture)
 public:
  static constexpr float kDimmed = 0.33f;  // of the authored alpha
  static constexpr float kFade = 0.3f;     // seconds in, and out before the picture goes
  static constexpr float kShown = 1.0f;    // the spider removes the picture after this

  tw::Ref<tw::SpriteRenderer> picture;
  float authoredAlpha = 1;
  float shownFor = 0;  // scaled seconds since the picture was activated

  void on_enable() override;
  void late_update() override;
  void fields(tw::Fields& f) override;
};
