/*
 * Drives the sprite's alpha from the jump-scare setting: enabling restarts the clock and sends the
 * caption, then late_update works the alpha out afresh from authoredAlpha, so fades do not
 * compound.
 */
#include "world/scare_picture.hpp"

#include <algorithm>

#include "platform/core/time.hpp"
#include "play/access_settings.hpp"
#include "play/captions.hpp"

void ScarePicture::on_enable() {
  shownFor = 0;
  if (!picture) picture = get_component<tw::SpriteRenderer>();
  if (picture && authoredAlpha >= 1 && picture->color.a < 1) authoredAlpha = picture->color.a;
  CaptionCue("spider", transform().position().xy(), false);
  late_update();
}

void ScarePicture::late_update() {
  if (!picture) return;
  const AccessSettings& a = access();
  shownFor += tw::time().delta_time();
  float k = 1;
  if (a.jumpScare == JumpScare::CaptionOnly) k = 0;
  else if (a.jumpScare == JumpScare::Dimmed || a.reduceFlashing) {
    // The smaller of time shown and time left gives both ramps: 0.15 s and 0.85 s both give 0.5.
    k = std::clamp(std::min(shownFor, kShown - shownFor) / kFade, 0.0f, 1.0f);
    if (a.jumpScare == JumpScare::Dimmed) k *= kDimmed;
  }
  picture->color.a = authoredAlpha * k;
}

void ScarePicture::fields(tw::Fields& f) {
  f.add("picture", picture);
  f.add("authoredAlpha", authoredAlpha);
  f.add("shownFor", shownFor);
}
