/*
 * Tests set up a scene through the helpers, call step(), and then read what the physics callbacks
 * left behind. Every Recorder appends to one static log, so the line order shows the order of
 * calls across objects. SetUp empties that log and the engine's own before loading a fresh scene,
 * because both outlive a single test.
 */
#pragma once
// A headless scene with helpers to place bodies and colliders, and a component that writes
// every contact report it gets to a shared log ("receiver enter other").
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics.hpp"

namespace phys_test {

using namespace tw;

inline std::vector<std::string>& contact_log() {
  static std::vector<std::string> log;
  return log;
}

class Recorder : public Component {
  TW_COMPONENT(Recorder)
 public:
  std::function<void(Recorder&, Collider2D&)> on_enter;
  Collision2D last_hit;
  void on_trigger_enter(Collider2D& o) override {
    // The line goes in before the hook runs, so anything the hook itself causes to be logged comes
    // after it.
    contact_log().push_back(name() + " enter " + o.name());
    if (on_enter) on_enter(*this, o);
  }
  void on_trigger_exit(Collider2D& o) override { contact_log().push_back(name() + " exit " + o.name()); }
  void on_collision_enter(const Collision2D& c) override {
    contact_log().push_back(name() + " hit " + c.collider->name());
    last_hit = c;
  }
};

struct PhysicsFixture : ::testing::Test {
  Engine engine;
  Scene* scene = nullptr;

  void SetUp() override {
    contact_log().clear();
    log_set_echo(false);
    log_clear();
    scene = &engine.load_empty("Physics");
    scene->load();
  }

  // The position is set after parenting and is a world position: a child placed at (5, 0) under a
  // parent at (5, 0) gets local position (0, 0).
  GameObject& obj(const std::string& name, Vec2 pos, GameObject* parent = nullptr, bool record = true) {
    GameObject& g = scene->create_object(name, parent);
    g.transform().set_position({pos.x, pos.y, 0});
    if (record) g.add_component<Recorder>();
    return g;
  }
  Rigidbody2D& body(GameObject& g, BodyType type = BodyType::Dynamic) {
    auto& rb = g.add_component<Rigidbody2D>();
    rb.body_type = type;
    return rb;
  }
  CircleCollider2D& circle(GameObject& g, float r, bool trigger = false) {
    auto& c = g.add_component<CircleCollider2D>();
    c.set_radius(r);
    c.set_trigger(trigger);
    return c;
  }
  BoxCollider2D& box(GameObject& g, Vec2 size, bool trigger = false) {
    auto& c = g.add_component<BoxCollider2D>();
    c.set_size(size);
    c.set_trigger(trigger);
    return c;
  }
  // Each frame is 0.02 s, so ten steps carry a body at 5 units per second 1 unit.
  void step(int n = 1) { engine.run_frames(n, 0.02); }
  // Matches whole lines, so "a enter b" and "b enter a" are counted apart.
  static int count(const std::string& line) {
    return static_cast<int>(std::count(contact_log().begin(), contact_log().end(), line));
  }
  static std::string joined() {
    std::string s;
    for (const auto& l : contact_log()) s += l + "; ";
    return s;
  }
};

}  // namespace phys_test
