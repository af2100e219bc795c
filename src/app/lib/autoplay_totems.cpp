// The autoplayer's way to the totems: a plan over the grid around the dangers, the strike spot
// and the swing.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/lib/autoplay.hpp"
#include "app/lib/autoplay_parts.hpp"
#include "platform/nav/agent.hpp"
#include "platform/nav/astar.hpp"
#include "platform/nav/nav_grid.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"
#include "world/look_at.hpp"
#include "world/totem.hpp"

namespace tw::app {

using namespace autoplay_parts;

bool Autoplayer::plan_to(const Scan& sc, Vec2 from, Vec2 to) {
  path_.clear();
  next_ = 0;
  if (!base_grid_) {
    path_ = {from, to};
    return true;
  }
  // The plan walks around untriggered traps and where the giants' cones are about to be.
  if (!plan_grid_) plan_grid_ = std::make_unique<NavGrid>(*base_grid_);
  *plan_grid_ = *base_grid_;
  plan_grid_->set_agent_radius(base_grid_->agent_radius() + kTrapGrow);
  for (const Rect& r : sc.traps) plan_grid_->block_box(center_of(r), {r.w / 2, r.h / 2}, 0);
  plan_grid_->set_agent_radius(kPlanConeGrow);
  for (const GiantView& g : sc.giants) {
    // A far giant is stamped once it comes nearer: the plan is made again twice a second.
    if (Vec2::distance(g.pos, from) > kPlanGiantRange) continue;
    for (const auto& cone : g.plan_cones) plan_grid_->block_polygon(cone);
  }
  // Cell by cell (unsmoothed): the stick gives eight directions, which a grid path follows.
  if (!search_->find_path(*plan_grid_, from, to, path_)) {
    // The dangers may close every way for now; the bare grid tells whether there is one at all.
    if (!search_->find_path(*base_grid_, from, to, path_)) return false;
  }
  next_ = path_.size() > 1 ? 1 : 0;
  return true;
}

// No totem known: walk somewhere new until one comes into sight or the eye is ready again.
bool Autoplayer::wander(const Scan& sc) {
  const double now = engine_.time().time();
  if (now >= wander_until_ || Vec2::distance(sc.pos, wander_to_) < 1.0f || path_.empty()) {
    for (int tries = 0; tries < 20; ++tries) {
      const float a = unit_random() * 6.2831853f;
      const float r = 6 + 8 * unit_random();
      const Vec2 p = sc.pos + Vec2{r * std::cos(a), r * std::sin(a)};
      if (walkable(p) && plan_to(sc, sc.pos, p)) {
        wander_to_ = p;
        wander_until_ = now + 12;
        note("no totem in sight: wandering to (%.1f, %.1f)", p.x, p.y);
        break;
      }
    }
  }
  while (next_ + 1 < path_.size() && Vec2::distance(sc.pos, path_[next_]) < kWaypointReached) ++next_;
  Vec2 stick = quantize((next_ < path_.size() ? path_[next_] : wander_to_) - sc.pos);
  bool evading = false;
  stick = keep_safe(sc, sc.pos, stick, evading);
  hold(Key::LeftShift, evading);
  steer(stick);
  return true;
}

bool Autoplayer::go_for_totem(Scene& s, const movement& m, const Scan& sc) {
  const double now = engine_.time().time();
  for (auto it = skipped_.begin(); it != skipped_.end();) it = (it->second < now) ? skipped_.erase(it) : it + 1;

  GameObject* tgt = target_ ? dynamic_cast<GameObject*>(registry::get(target_)) : nullptr;
  auto intact = [](GameObject* t) {
    auto* tc = t ? t->get_component<totem>() : nullptr;
    return tc && !tc->shattered;
  };
  if (tgt && !intact(tgt)) {
    note("totem %s shattered (%d/%d)", tgt->name.c_str(), m.currPages, m.pages2);
    tgt = nullptr;
    target_ = {};
  }
  // A swing that did not shatter it: after a few, try another totem for a while.
  if (tgt && judge_swing_at_ > 0 && now >= judge_swing_at_) {
    judge_swing_at_ = 0;
    if (++misses_ >= kMissesBeforeSkip) {
      note("giving up on totem %s for %.0f s", tgt->name.c_str(), kSkipSeconds);
      skipped_.push_back({tgt->handle(), now + kSkipSeconds});
      tgt = nullptr;
      target_ = {};
    }
  }
  // The human knows the totems it has seen and the one the eye points at while it shows.
  const bool human = skill_ == AutoplaySkill::Human;
  auto known = [&](GameObject* t) {
    return std::find(known_totems_.begin(), known_totems_.end(), t->handle()) != known_totems_.end();
  };
  if (human) {
    if (LookAt* eye = s.find_object_of_type<LookAt>())
      if (eye->currState == LookAt::States::totemsLeft && eye->target && !known(eye->target.get()))
        known_totems_.push_back(eye->target->handle());
    if (!tgt)
      for (GameObject* t : s.find_all_with_tag("Totem", true))
        if (intact(t) && !known(t) && on_screen_lit(t->transform().position().xy()))
          known_totems_.push_back(t->handle());
  }
  if (!tgt) {
    float best_d = 1e9f;
    for (GameObject* t : s.find_all_with_tag("Totem", true)) {
      if (!intact(t) || (human && !known(t))) continue;
      bool skip = false;
      for (auto& [h, until] : skipped_) skip |= h == t->handle();
      if (skip) continue;
      const float d = Vec2::distance(t->transform().position().xy(), sc.pos);
      if (d < best_d) {
        best_d = d;
        tgt = t;
      }
    }
    if (!tgt && human && skipped_.empty()) return wander(sc);
    if (!tgt) {
      // Everything left is being skipped: forget the skips rather than stand about.
      if (!skipped_.empty()) skipped_.clear();
      steer({0, 0});
      return false;
    }
    target_ = tgt->handle();
    misses_ = 0;
    judge_swing_at_ = 0;
    replan_at_ = 0;
    note("next totem %s at (%.1f, %.1f), %.1f away", tgt->name.c_str(), tgt->transform().position().x,
         tgt->transform().position().y, best_d);
  }

  // The hit area: the trigger circle the weapon has to touch.
  Vec2 hit = tgt->transform().position().xy();
  float hit_r = 0.5f;
  for (GameObject* c : tgt->children()) {
    if (!c->get_component<TotemCollider>()) continue;
    if (auto* circle = c->get_component<CircleCollider2D>()) {
      const Rect b = circle->bounds();
      hit = center_of(b);
      hit_r = b.w / 2;
    }
  }
  const float reach = sc.weapon_radius + hit_r - kSwingSlack;

  if (m.isAttacking || m.playerState == movement::State::Attack) {
    steer({0, 0});
    return true;
  }
  // In reach from here for some facing: swing.
  int best_face = -1;
  float best_gap = 1e9f;
  for (int i = 0; i < 4; ++i) {
    const float gap = Vec2::distance(sc.weapon[i], hit);
    if (gap < best_gap) {
      best_gap = gap;
      best_face = i;
    }
  }
  if (best_face >= 0 && best_gap < reach && judge_swing_at_ == 0) {
    if (strike(m, kFaces[best_face])) {
      note("swing %s at totem %s (%.2f from its centre)", face_name(kFaces[best_face]), tgt->name.c_str(), best_gap);
      judge_swing_at_ = now + (kSwingOff + 0.3f) / std::max(0.1f, sc.attack_speed);
    }
    return true;
  }
  if (judge_swing_at_ > 0) {
    steer({0, 0});
    return true;
  }

  // Otherwise walk to the spot from which the nearest facing reaches it.
  if (tgt->handle() != target_ || now >= replan_at_ || path_.empty()) {
    replan_at_ = now + kReplanSeconds;
    float best = 1e9f;
    bool found = false;
    for (int i = 0; i < 4; ++i) {
      const Vec2 spot = hit - (sc.weapon[i] - sc.pos);
      if (!walkable(spot) || trap_clearance(sc, spot + (sc.body - sc.pos)) < kTrapKeepOff + 0.2f) continue;
      const float d = Vec2::distance(spot, sc.pos) + (i == 1 ? 0.5f : 0.0f);  // the short south swing last
      if (d < best) {
        best = d;
        strike_spot_ = spot;
        found = true;
      }
    }
    if (!found) strike_spot_ = hit;
    if (!plan_to(sc, sc.pos, strike_spot_)) {
      note("no way to totem %s: skipping it", tgt->name.c_str());
      skipped_.push_back({tgt->handle(), now + kSkipSeconds});
      target_ = {};
      path_.clear();
      steer({0, 0});
      return true;
    }
  }
  while (next_ + 1 < path_.size() && Vec2::distance(sc.pos, path_[next_]) < kWaypointReached) ++next_;
  Vec2 aim = next_ < path_.size() ? path_[next_] : strike_spot_;
  if (next_ + 1 >= path_.size()) aim = strike_spot_;
  Vec2 dir = aim - sc.pos;
  if (dir.length() < kSpotReached * 0.5f) dir = hit - sc.pos;
  Vec2 stick = quantize(dir);

  // Unstick: no progress for a while means a corner or a crowd; sidestep.
  if (now >= stuck_check_at_) {
    if (Vec2::distance(sc.pos, last_pos_) < 0.4f && stick.sqr_length() > 0) {
      rng_ = rng_ * 1103515245u + 12345u;
      unstick_dir_ = ((rng_ >> 16) & 1) ? Vec2{-stick.y, stick.x} : Vec2{stick.y, -stick.x};
      unstick_until_ = now + 0.6;
      replan_at_ = now;
      note("stuck at (%.1f, %.1f): sidestepping", sc.pos.x, sc.pos.y);
    }
    last_pos_ = sc.pos;
    stuck_check_at_ = now + 1.5;
  }
  if (now < unstick_until_) stick = unstick_dir_;
  bool evading = false;
  stick = keep_safe(sc, sc.pos, stick, evading);
  if (evading != evading_) {
    evading_ = evading;
    note(evading ? "a giant's cone is coming: stepping aside (%.1f, %.1f)" : "clear of the giants", stick.x, stick.y);
    if (!evading) replan_at_ = now;
  }
  hold(Key::LeftShift, evading);
  steer(stick);
  return true;
}

}  // namespace tw::app
