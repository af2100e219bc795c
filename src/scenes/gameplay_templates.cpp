// The night's templates: what the populator, the spawners and the cannons copy at run time.
#include <string>

#include "content/assets.hpp"
#include "platform/nav/agent.hpp"
#include "platform/physics/physics.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/scene_kit.hpp"
#include "world/blood_splatter.hpp"
#include "world/camera_follow.hpp"
#include "world/crows.hpp"
#include "world/dog.hpp"
#include "world/glow_eyes.hpp"
#include "world/scare_picture.hpp"
#include "world/spider.hpp"
#include "world/totem.hpp"
#include "world/traps.hpp"

namespace night {

// Blood splatter left by bites and stomps; also the sprite of the player's own splats.
tw::GameObject& splatter_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Splatter");
  // Default is sorted between background and Characters, so a splat covers the trap plates yet
  // stays under dogs and spiders.
  kit::sprite(t, "blood_1", "Default", 5);
  return t;
}

// The root carries the state and the solid circle, while swings are caught by the separate HitArea
// child, so obstacle and target can be sized independently. Both children are parented to the
// template and so belong to what is copied.
tw::GameObject& totem_template(tw::Scene& s, const TotemDef& def) {
  tw::GameObject& t = s.create_template("Totem");
  auto& tc = t.add_component<totem>();
  kit::sprite(t, "totem_intact", "Characters");
  tc.anim = &kit::animator(t, night::totem_controller());
  tc.audioS = &kit::audio(t, "totem_shatter", false, 0.9f);
  t.add_component<tw::CircleCollider2D>().set_radius(0.35f);  // stands in the way, like a tree
  tw::GameObject& light = s.create_object("Light", &t);
  light.transform().set_local_position({0, 0.6f, 0});
  kit::point_light(light, def.lightRange, def.lightIntensity, def.lightColor);
  tc.Light = &light;
  tw::GameObject& hit = s.create_object("HitArea", &t);
  auto& area = hit.add_component<tw::CircleCollider2D>();
  area.set_trigger(true);
  // With the 0.5 offset the circle spans heights -0.1 to 1.1 and is 0.25 wider in radius than the
  // solid one, so the weapon's circle can overlap it while the player is still held off by the
  // obstacle.
  area.set_radius(0.6f);
  area.set_offset({0, 0.5f});
  auto& relay = hit.add_component<TotemCollider>();
  relay.ObjTag = "Weapon";
  relay.totem = &tc;
  return t;
}

// Two triggers share the root and neither blocks movement: the wide circle wakes the spider, the
// small box near its feet is the hit area. The circle counts as the first one on the object, so do
// not add another circle before it.
tw::GameObject& spider_template(tw::Scene& s, const SpiderDef& def) {
  tw::GameObject& t = s.create_template("Spider");
  auto& sp = t.add_component<spider>();
  auto& body = t.add_component<tw::Rigidbody2D>();
  body.body_type = tw::BodyType::Kinematic;  // crawls over roots and stones alike
  sp.rb = &body;
  auto& wake = t.add_component<tw::CircleCollider2D>();  // the first circle: the wake-up area
  wake.set_trigger(true);
  wake.set_radius(def.wakeRadius);
  auto& hit = t.add_component<tw::BoxCollider2D>();
  hit.set_trigger(true);
  hit.set_size({0.7f, 0.45f});
  hit.set_offset({0, 0.2f});
  sp.spriteR = &kit::sprite(t, "spider_sleep", "Characters");
  sp.anim = &kit::animator(t, night::spider_controller());
  sp.audioS = &kit::audio(t, "spider_sound", false, 0.8f);
  sp.speed = def.speed;
  // The picture, centred on the view while it shows (dark and still: no flash).
  tw::GameObject& pic = s.create_object("SpiderPicture", &t);
  auto& pr = kit::sprite(pic, "spider_scare", "Overlay", 5);
  pr.lit = false;
  pr.color = tw::Color{1, 1, 1, 0.85f};
  auto& scare = pic.add_component<ScarePicture>();
  scare.picture = &pr;
  // Read back from the colour set above, so it has to come after that line; moved earlier, it
  // would not record the 0.85.
  scare.authoredAlpha = pr.color.a;
  const tw::Vec2 ps = pr.size();
  // Fits the picture to the view from top to bottom: with viewHeight 14, a picture 7 units tall
  // gets scale 2. Width takes the same factor, so proportions hold, and a sprite without height
  // keeps scale 1 instead of dividing by zero.
  const float k = ps.y > 0 ? def.viewHeight / ps.y : 1;
  pic.transform().set_local_scale({k, k, 1});
  auto& pf = pic.add_component<follow>();
  pf.followsCamera = true;
  pf.offsetZ = 5;
  kit::audio(pic, "spider_scare", false, 0.8f, true);
  // Switched off once its parts are in place, so the picture starts hidden until it is activated
  // through spiderPNG.
  pic.set_active(false);
  sp.spiderPNG = &pic;
  return t;
}

tw::GameObject& trap_template(tw::Scene& s, tw::GameObject& bullet) {
  tw::GameObject& t = s.create_template("Trap");
  auto& tile = t.add_component<TrapTile>();
  tile.clickSound = tw::content::clip("trap_click");
  auto& plate = t.add_component<tw::BoxCollider2D>();
  // As a trigger the plate can be walked onto; a solid box would stop the player at its edge.
  plate.set_trigger(true);
  plate.set_size({1.1f, 1.1f});
  // The plate lies in the background layer, under splats and characters, while the cannon below
  // stands in Characters.
  kit::sprite(t, "trap_idle", "background", 1);
  kit::animator(t, night::trap_controller());
  kit::audio(t, "", false, 0.9f);
  tw::GameObject& c = s.create_object("Cannon", &t);  // child 0
  auto& cannon = c.add_component<Canon>();
  cannon.shoot = tw::content::clip("cannon_shot");
  // Holds the address of the bullet template, which is why build_night makes the bullet before the
  // trap.
  cannon.bullet = &bullet;
  kit::sprite(c, "cannon_idle", "Characters");
  kit::animator(c, night::cannon_controller());
  kit::audio(c, "", false, 0.9f);
  return t;
}

tw::GameObject& bullet_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Bullet");
  auto& b = t.add_component<Bullet>();
  b.targetTag = "Player";
  auto& col = t.add_component<tw::CircleCollider2D>();
  col.set_trigger(true);
  col.set_radius(0.3f);
  // Unlit and with a small light of its own, so the bullet stays visible in the night's very low
  // ambient.
  kit::sprite(t, "bullet", "Characters", 3).lit = false;
  kit::point_light(t, 1.8f, 0.8f, tw::Color{1.0f, 0.45f, 0.3f, 1});
  kit::audio(t, "bullet_fly", true, 0.5f, true);
  return t;
}

tw::GameObject& dog_template(tw::Scene& s, const DogDef& def, tw::GameObject& splatter) {
  tw::GameObject& t = s.create_template("Dog");
  t.tag = "Dog";
  auto& d = t.add_component<Dog>();
  d.speed = def.speed;
  // Despite the field's name this is the impulse that slides a killed dog on, not how fast it
  // picks up speed; running speed is set in d.speed and in the agent's max_speed.
  d.acceleration = def.deathSlide;
  d.splatter = &splatter;
  d.splatterOffsetX = 0;
  d.splatterOffsetY = 0.3f;
  d.biteSound = tw::content::clip("dog_bite");
  d.weaponCol = "Weapon";
  d.playerCol = "Player";
  d.kbPower = def.knockback;
  d.audioVol = def.volume;
  auto& body = t.add_component<tw::Rigidbody2D>();
  body.linear_damping = def.damping;
  d.rb = &body;
  // The box is the body (bites come from touching it); the capsule inside is the hit area.
  auto& box = t.add_component<tw::BoxCollider2D>();
  box.set_size({0.8f, 0.45f});
  box.set_offset({0, 0.22f});
  d.bc = &box;
  auto& cap = t.add_component<tw::CapsuleCollider2D>();
  cap.set_trigger(true);
  cap.set_direction(tw::CapsuleDirection::Horizontal);
  // Slightly longer than the box, by 0.05 at nose and tail, and 0.025 lower at top and bottom;
  // both are centred at height 0.22, so move the two offsets together.
  cap.set_size({0.9f, 0.4f});
  cap.set_offset({0, 0.22f});
  d.cc = &cap;
  d.sp = &kit::sprite(t, "dog_run", "Characters", 1);
  d.anim = &kit::animator(t, night::dog_controller());
  d.audioS = &kit::audio(t, "dog_run", true, def.volume, true);
  kit::caption(t, *d.audioS, "dogs running");
  d.audioS->spatial = true;  // heard from where it runs
  // Two small eyes that glow unlit: the first thing of a dog the dark lets through.
  tw::GameObject& eyesGo = s.create_object("Eyes", &t);
  // Order 2 against the body's 1 draws the eyes over the dog instead of behind it.
  auto& eyes = kit::sprite(eyesGo, "dog_run_eyes", "Characters", 2);
  eyes.lit = false;
  auto& glow = eyesGo.add_component<GlowEyes>();
  glow.body = d.sp;
  glow.eyes = &eyes;
  for (const char* art : {"dog_run", "dog_attack"}) {  // shut while stunned or dead
    const auto& body = tw::content::frames(art);
    const auto& lit = tw::content::frames(std::string(art) + "_eyes");
    // Pairs each body frame with the eye frame of the same index and stops at the shorter list: 8
    // body frames with 6 eye frames give 6 pairs. Frames of other animations get no pair, which is
    // what shuts the eyes.
    for (std::size_t k = 0; k < body.size() && k < lit.size(); ++k) glow.frames.emplace_back(body[k], lit[k]);
  }
  auto& agent = t.add_component<tw::PathAgent>();
  // The same speed goes to the dog and to its path agent; change both together or they will
  // disagree.
  agent.max_speed = def.speed;
  d.path = &agent;
  d.dest = &t.add_component<tw::DestinationSetter>();
  return t;
}

// The template has no collider, so nothing can bump into or hit a crow. Sky is sorted above Trees
// and Giants, so the flock passes over both. Size and speed are left to the ranges set on CrowGen.
tw::GameObject& crow_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Crow");
  auto& c = t.add_component<Crow>();
  auto& body = t.add_component<tw::Rigidbody2D>();
  body.body_type = tw::BodyType::Kinematic;
  c.rb = &body;
  kit::sprite(t, "crow_fly", "Sky");
  kit::animator(t, night::crow_controller());
  kit::audio(t, "crows", false, 0.3f, true);
  return t;
}

}  // namespace night
