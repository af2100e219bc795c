#pragma once
// Our own component: a creature's eyes drawn unlit over its body, so a dog in the dark is two
// small lights before it is a shape. It copies the body's frame and mirroring each frame.
#include <utility>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

class GlowEyes : public tw::Component {
  TW_COMPONENT(GlowEyes)
 public:
  tw::Ref<tw::SpriteRenderer> body;  // the creature's own renderer
  tw::Ref<tw::SpriteRenderer> eyes;  // on this object, drawn unlit
  // Each body frame with open eyes and the eyes' frame for it; a body frame not listed (eyes
  // shut, dead) hides the eyes.
  std::vector<std::pair<tw::SpriteRef, tw::SpriteRef>> frames;

  void late_update() override;
  void fields(tw::Fields& f) override;
};
