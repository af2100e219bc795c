#include "world/canopy_fade.hpp"

#include <algorithm>

#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

bool CanopyFade::under(const tw::Rect& b, tw::Vec2 p, float share) {
  const float bottom = b.y + b.h * (1 - std::clamp(share, 0.0f, 1.0f));
  return p.x >= b.x && p.x <= b.x + b.w && p.y >= bottom && p.y <= b.y + b.h;
}

void CanopyFade::update() {
  if (!player) return;
  // Who must stay visible: the player (its middle, not its feet) and the dogs about it.
  std::vector<tw::Vec2> who;
  const tw::Vec2 at = player->transform().position().xy();
  who.push_back(at + tw::Vec2{0, 0.4f});
  for (tw::GameObject* d : scene().find_all_with_tag(dogTag)) {
    if (d->is_template() || d->destroying()) continue;
    const tw::Vec2 p = d->transform().position().xy();
    if (tw::Vec2::distance(p, at) <= dogRange) who.push_back(p + tw::Vec2{0, 0.2f});
  }
  const float step = fadeSpeed * tw::time().delta_time();
  // The forest has thousands of trees and they never move: their places are taken once, and a
  // tree far from the player that is not fading back is skipped before anything else is read.
  if (at_.size() != trees.size()) {
    at_.clear();
    for (auto& t : trees) at_.push_back(t ? t->transform().position().xy() : tw::Vec2{1e9f, 1e9f});
    busy_.assign(trees.size(), 1);
  }
  const float reach = dogRange + kTreeReach;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    if (!busy_[i] && tw::Vec2::distance(at_[i], at) > reach) continue;
    tw::SpriteRenderer* r = trees[i].get();
    if (!r || !r->game_object().active_in_hierarchy()) continue;
    const tw::Rect b = r->bounds();
    bool over = false;
    for (tw::Vec2 p : who)
      if (under(b, p, canopyShare)) {
        over = true;
        break;
      }
    const float target = over ? fadedAlpha : 1.0f;
    float& a = r->color.a;
    if (a != target) a = a < target ? std::min(target, a + step) : std::max(target, a - step);
    busy_[i] = a != 1.0f;
  }
}

void CanopyFade::fields(tw::Fields& f) {
  f.add("player", player);
  f.add("trees", trees);
  f.add("dogTag", dogTag);
  f.add("dogRange", dogRange);
  f.add("fadedAlpha", fadedAlpha);
  f.add("fadeSpeed", fadeSpeed);
  f.add("canopyShare", canopyShare);
}
