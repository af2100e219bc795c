#include "world/spider.hpp"

#include <sstream>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

void spider::start() { target = scene().find_with_tag("Player"); }

void spider::update() {
  if (enemyState == State::Moving) Move();
}

void spider::Move() {
  if (!target) return;
  const tw::Vec3 d3 = target->transform().position() - transform().position();
  const float len = d3.length();
  const tw::Vec3 d = len > 1e-5f ? d3 / len : tw::Vec3{};
  movementVector = {d.x, d.y};
  if (spriteR) {
    if (d.x < 0) spriteR->flip_x = false;
    else if (d.x > 0) spriteR->flip_x = true;
  }
  // A whole fixed step's travel although this runs per frame: the body only goes to the
  // last position asked for before the next step.
  if (rb) rb->move_position(rb->position() + movementVector * (speed * tw::time().fixed_delta_time()));
}

void spider::on_trigger_enter(tw::Collider2D& other) {
  std::ostringstream line;
  line << other.game_object().name << " : " << game_object().name << " : " << tw::time().time();
  tw::log(line.str());
  if (other.game_object().compare_tag("Player")) Collision();
}

void spider::Collision() {
  // The wake-up circle, removed at the end of the frame: a second report in the same step
  // still sees it and only wakes again, so the first contact never ends the spider.
  if (auto* area = get_component<tw::CircleCollider2D>()) {
    scene().destroy(*area);
    enemyState = State::Moving;
    if (anim) anim->set_bool("awake", true);
    if (audioS) audioS->set_time(1.5f);
  } else {
    AutoDestruct();
  }
}

void spider::AutoDestruct() {
  if (audioS) audioS->play();
  if (spiderPNG) {
    spiderPNG->set_active(true);
    scene().destroy(*spiderPNG, 1.0f);
  }
  scene().destroy(game_object(), 1.0f);
}

void spider::fields(tw::Fields& f) {
  f.add("movementVector", movementVector);
  f.add("rb", rb);
  f.add("speed", speed);
  f.add("target", target);
  f.add("spriteR", spriteR);
  f.add("audioS", audioS);
  f.add("spiderPNG", spiderPNG);
  f.add("anim", anim);
  f.add("enemyState", enemyState, {"Sleeping", "Moving"});
}
