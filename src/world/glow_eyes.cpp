#include "world/glow_eyes.hpp"

// After the updates, so the body's animator has already picked this frame's picture.
void GlowEyes::late_update() {
  if (!body || !eyes) return;
  eyes->flip_x = body->flip_x;
  eyes->flip_y = body->flip_y;
  for (const auto& [b, e] : frames)
    if (b == body->sprite) {
      eyes->sprite = e;
      return;
    }
  eyes->sprite = nullptr;
}

void GlowEyes::fields(tw::Fields& f) {
  f.add("body", body);
  f.add("eyes", eyes);
}
