// Animation controllers of the night: which generated frames each state shows and which
// parameters move between them. Built once and shared by every copy.
#include <memory>
#include <string>

#include "content/assets.hpp"
#include "scenes/gameplay_parts.hpp"

namespace night {

namespace {

using P = tw::AnimParamType;
using M = tw::AnimConditionMode;

struct Builder {
  std::shared_ptr<tw::AnimatorController> c = std::make_shared<tw::AnimatorController>();

  explicit Builder(const char* name) { c->name = name; }
  Builder& param(const char* n, P type, float def = 0) {
    c->params.push_back({n, type, def});
    return *this;
  }
  // A state showing the named generated frames at their suggested rate.
  Builder& state(const std::string& n, const std::string& art, bool loop) {
    tw::AnimState st;
    st.name = n;
    if (!art.empty()) {
      st.frames = tw::content::frames(art);
      st.fps = tw::content::frames_fps(art);
    }
    st.loop = loop;
    c->states.push_back(st);
    return *this;
  }
  Builder& fps(float f) {
    c->states.back().fps = f;
    return *this;
  }
  // From any state (never to itself) when every condition holds; checked in the order added.
  Builder& any(const std::string& to, std::vector<tw::AnimCondition> when) {
    tw::AnimTransition t;
    t.from = "*";
    t.to = to;
    t.conditions = std::move(when);
    c->transitions.push_back(t);
    return *this;
  }
  tw::AnimatorControllerRef done() { return c; }
};

}  // namespace

// The player: death first, then the final stab, then the swing, then walking or standing, each
// per facing ("direction": 0 north, 1 side, 2 south). "idle" is the south-facing stand, the one
// the gameplay manager plays on resume; the player starts facing the camera.
tw::AnimatorControllerRef player_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("player");
    b.param("Speed", P::Float).param("Vertical", P::Float).param("Horizontal", P::Float);
    b.param("direction", P::Int, 2).param("attack", P::Bool).param("dead", P::Bool).param("knife", P::Bool);
    b.state("idle", "player_south_idle", true);
    b.state("idle_north", "player_north_idle", true).state("idle_side", "player_side_idle", true);
    b.state("walk_north", "player_north_walk", true).state("walk_side", "player_side_walk", true);
    b.state("walk_south", "player_south_walk", true);
    b.state("attack_north", "player_attack_north", false).state("attack_side", "player_attack_side", false);
    b.state("attack_south", "player_attack_south", false);
    b.state("dead", "player_death", false).state("knife", "player_knife", false);
    b.any("dead", {{"dead", M::If, 0}});
    b.any("knife", {{"dead", M::IfNot, 0}, {"knife", M::If, 0}});
    // An any-state transition skips the state it would enter again and the list goes on, so
    // every later entry repeats the guards of the earlier ones.
    const char* facing[] = {"north", "side", "south"};
    const char* idle[] = {"idle_north", "idle_side", "idle"};
    for (int d = 0; d < 3; ++d)
      b.any(std::string("attack_") + facing[d],
            {{"dead", M::IfNot, 0}, {"knife", M::IfNot, 0}, {"attack", M::If, 0}, {"direction", M::Equals, float(d)}});
    for (int d = 0; d < 3; ++d)
      b.any(std::string("walk_") + facing[d], {{"dead", M::IfNot, 0},
                                               {"knife", M::IfNot, 0},
                                               {"attack", M::IfNot, 0},
                                               {"Speed", M::Greater, 0.01f},
                                               {"direction", M::Equals, float(d)}});
    for (int d = 0; d < 3; ++d)
      b.any(idle[d], {{"dead", M::IfNot, 0},
                      {"knife", M::IfNot, 0},
                      {"attack", M::IfNot, 0},
                      {"Speed", M::Less, 0.01f},
                      {"direction", M::Equals, float(d)}});
    return b.done();
  }();
  return c;
}

// A dog runs, bites ("attack") and dies ("isBye"). Its corpse is removed by the dog itself once
// the death sound has faded, so the death animation carries no event.
tw::AnimatorControllerRef dog_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("dog");
    b.param("isBye", P::Bool).param("attack", P::Bool);
    b.state("run", "dog_run", true).state("attack", "dog_attack", true).state("death", "dog_death", false);
    b.any("death", {{"isBye", M::If, 0}});
    b.any("attack", {{"attack", M::If, 0}, {"isBye", M::IfNot, 0}});
    b.any("run", {{"attack", M::IfNot, 0}, {"isBye", M::IfNot, 0}});
    return b.done();
  }();
  return c;
}

// The gameplay manager plays "Walk" on revive; "attack" is the lunge.
tw::AnimatorControllerRef giant_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("giant");
    b.param("attack", P::Bool);
    b.state("Walk", "giant_walk", true).state("Attack", "giant_attack", false);
    b.any("Attack", {{"attack", M::If, 0}});
    b.any("Walk", {{"attack", M::IfNot, 0}});
    return b.done();
  }();
  return c;
}

tw::AnimatorControllerRef spider_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("spider");
    b.param("awake", P::Bool);
    b.state("Sleep", "spider_sleep", true).state("Crawl", "spider_crawl", true);
    b.any("Crawl", {{"awake", M::If, 0}});
    return b.done();
  }();
  return c;
}

// An intact totem glows; "shattered" plays the break once and holds the broken look. A totem
// placed shattered runs the break at speed 100, which lands on the last frame at once.
tw::AnimatorControllerRef totem_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("totem");
    b.param("shattered", P::Bool);
    b.state("Intact", "totem_glow", true).state("Shattered", "totem_shattered", false);
    b.any("Shattered", {{"shattered", M::If, 0}});
    return b.done();
  }();
  return c;
}

tw::AnimatorControllerRef trap_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("trap");
    b.param("pressed", P::Bool);
    b.state("Idle", "trap_idle", true).state("Pressed", "trap_pressed", false);
    b.any("Pressed", {{"pressed", M::If, 0}});
    return b.done();
  }();
  return c;
}

tw::AnimatorControllerRef cannon_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("cannon");
    b.param("pressed", P::Bool);
    b.state("Idle", "cannon_idle", true).state("Fired", "cannon_fired", false);
    b.any("Fired", {{"pressed", M::If, 0}});
    return b.done();
  }();
  return c;
}

// The eye picks its own sprites (seeking, found, blank); its animator only has to exist and be
// switched on and off, so its one state shows no frames and never overrides those sprites.
tw::AnimatorControllerRef eye_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("eye");
    b.state("Look", "", true);
    return b.done();
  }();
  return c;
}

tw::AnimatorControllerRef crow_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("crow");
    b.state("Fly", "crow_fly", true);
    return b.done();
  }();
  return c;
}

// Two frames a second at most: with the overlay's low alpha each change stays far below a
// flash, and never more than 3 changes in a second.
tw::AnimatorControllerRef glitch_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("glitch");
    b.state("Noise", "glitch", true).fps(2.0f);
    return b.done();
  }();
  return c;
}

tw::AnimatorControllerRef swing_controller() {
  static const tw::AnimatorControllerRef c = [] {
    Builder b("swing");
    b.state("Swing", "swing_fx", false);
    return b.done();
  }();
  return c;
}

}  // namespace night
