/*
 * Assembles a player piece by piece and wires it to the controller by hand, so a test knows every
 * value it starts from. SetUp gives each test cleared logs, its own in-memory prefs, a fixed
 * random seed and empty scenes to land in. A test then calls build once, which fills the raw
 * pointers that step, pos and count_named work through, and after that advances time with step.
 * TearDown lets go of the global state.
 */
#pragma once
// The player controller's test fixture: a player as the night scene has it, built in code on a
// scene of any name, stepped one fixed step per frame. Shared by movement_walk_test.cpp,
// movement_combat_test.cpp and movement_death_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"
#include "progression/revive_manager.hpp"
#include "scenes/revive_bindings.hpp"

namespace player_test {

inline constexpr double kStep = 0.02;  // one frame = one fixed step, so times below are exact steps

inline tw::AnimatorControllerRef player_controller() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = "player";
  using T = tw::AnimParamType;
  // Types are declared but no transitions are, so the animator stays in its single idle state
  // whatever the controller writes to these parameters.
  c->params = {{"Speed", T::Float}, {"Vertical", T::Float}, {"Horizontal", T::Float}, {"direction", T::Int},
               {"attack", T::Bool}, {"dead", T::Bool},      {"knife", T::Bool}};
  tw::AnimState idle;
  idle.name = "idle";
  c->states = {idle};
  return c;
}

struct Player : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* s = nullptr;
  tw::GameObject* go = nullptr;
  movement* m = nullptr;
  tw::CircleCollider2D* axe = nullptr;
  tw::Light2D* light = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    tw::random().set_seed(7);
    // Registered with empty builders so that a load by one of these names succeeds and leaves
    // nothing but the scene's name to check.
    for (const char* n : {"CountRewards", "TheVoid", "BedRoom", "DeathTip", "DayStatus"})
      engine.register_scene(n, [](tw::Scene&) {});
  }
  void TearDown() override {
    // The prefs pointer is global while mem dies with the fixture, so it has to be dropped here.
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
  }

  // A player as the night scene has it; `tweak` runs before the scene loads.
  void build(const std::string& scene_name, const std::function<void(movement&)>& tweak = {}) {
    s = &engine.load_empty(scene_name);
    go = &s->create_object("Player");
    go->tag = "Player";
    auto& body = go->add_component<tw::Rigidbody2D>();
    // With no damping, the body slows down only through what the controller or a collision does to
    // its velocity.
    body.linear_damping = 0;
    go->add_component<tw::CircleCollider2D>().set_radius(0.4f);
    go->add_component<tw::AudioSource>();
    auto& animator = go->add_component<tw::Animator>();
    animator.controller = player_controller();
    auto& sprite = go->add_component<tw::SpriteRenderer>();
    m = &go->add_component<movement>();

    // A child of the player, so it moves along with it; as a trigger it reports overlaps without
    // pushing bodies.
    tw::GameObject& weapon = s->create_object("axe", go);
    weapon.tag = "Weapon";
    axe = &weapon.add_component<tw::CircleCollider2D>();
    axe->set_trigger(true);
    tw::GameObject& lightGo = s->create_object("deathLight");
    light = &lightGo.add_component<tw::Light2D>();

    m->rb = &body;
    m->anim = &animator;
    m->spriteR = &sprite;
    m->axe = axe;
    m->deathLight = &lightGo;
    m->baseSpeed = m->speed = 2;
    m->maxLives = 3;
    m->knockbackTime = 1;
    m->minBleedingOffset = 1;
    m->maxBleedingOffset = 4;
    m->attackSpeed = 1;
    // The default tweak is an empty function, and calling that would throw. It comes after the
    // values above so that a test can override any of them.
    if (tweak) tweak(*m);
    s->load();
    // One step has already passed when build returns; the first step() of a test is the second
    // frame.
    engine.frame(kStep);
  }

  void step(int n = 1) { engine.run_frames(n, kStep); }
  tw::Vec2 pos() const { return go->transform().position().xy(); }
  bool logged(const std::string& text) const {
    for (const auto& l : tw::log_lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  int count_named(const std::string& name) const {
    int n = 0;
    // Objects already being destroyed are left out, so a copy counts as gone as soon as its
    // destruction is asked for.
    s->visit_objects([&](tw::GameObject& g) { n += (g.name == name && !g.destroying()) ? 1 : 0; });
    return n;
  }
};

}  // namespace player_test
