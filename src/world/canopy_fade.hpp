#pragma once
// Our own component: tree tops and dead branches drawn over the player turn see-through while
// the player, or a dog near the player, stands under them, so nobody is hidden by the forest's
// top layer. One component for the whole forest: it tests only the trees near the player.
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

class CanopyFade : public tw::Component {
  TW_COMPONENT(CanopyFade)
 public:
  tw::Ref<tw::GameObject> player;
  std::vector<tw::Ref<tw::SpriteRenderer>> trees;  // the forest's top layer
  std::string dogTag = "Dog";
  float dogRange = 4;       // units from the player within which a dog counts
  float fadedAlpha = 0.4f;  // a tree top over someone
  float fadeSpeed = 4;      // alpha per second, either way
  // Share of a tree's picture, from its top, that counts as over someone. The forest's trees
  // draw above every character, trunk included, so the night uses all of it.
  float canopyShare = 1.0f;
  void update() override;
  void fields(tw::Fields& f) override;

  // True when p lies under the canopy of a tree whose picture covers `bounds`.
  static bool under(const tw::Rect& bounds, tw::Vec2 p, float canopyShare);

  // Farthest a tree's picture reaches from its place, in units (the tallest pine, scaled up).
  static constexpr float kTreeReach = 8;

 private:
  std::vector<tw::Vec2> at_;  // each tree's place, taken at the first update
  std::vector<char> busy_;    // near enough last frame, or still fading back
};
