/*
 * Builds one giant: a heavy body that starts on its own Bezier path, carrying a cone that serves
 * as both its visible light and its detection area. Golem is the hub, holding the path, body,
 * sprite, sound, cone light and cone polygon. The cone's trigger reports back to it through
 * collisionDetection, which is set to the Player tag. The player must exist first, because its
 * object is passed in as the listener for the steps' volume. The returned Golem is what
 * build_night hands to the GameplayManager.
 */
#include "scenes/giant_actor.hpp"

#include <cmath>
#include <memory>

#include "content/assets.hpp"
#include "platform/nav/bezier_path.hpp"
#include "platform/physics/physics.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/scene_kit.hpp"
#include "world/collision_detection.hpp"
#include "world/distance_volume.hpp"

Golem& build_giant_actor(tw::Scene& s, const GiantDef& def) {
  tw::GameObject& g = s.create_object(def.name);
  auto& golem = g.add_component<Golem>();
  golem.pathCreator = std::make_shared<tw::BezierPath>(def.path.control_points, true);
  // Placed at distance 0 of its path, so the giant does not begin the night at the origin and
  // jump.
  const tw::Vec2 at = golem.pathCreator->point_at_distance(0);
  g.transform().set_position({at.x, at.y, 0});
  golem.swingSound = tw::content::clip("giant_stomp");
  golem.splatter = def.splatter;
  golem.splatterOffsetY = 0.3f;
  golem.jumpStrengh = def.jump;
  golem.speed = def.speed;
  auto& body = g.add_component<tw::Rigidbody2D>();
  body.linear_damping = 4;  // the lunge is a lurch, not a slide
  // An impulse is divided by mass, so the lunge's strength depends on this too: an impulse of 2
  // gives 0.5 units per second. Retune def.jump if it changes.
  body.mass = 4;
  golem.rb = &body;
  golem.spriteR = &kit::sprite(g, "giant_walk", "Giants");
  golem.anim = &kit::animator(g, night::giant_controller());
  golem.audioS = &kit::audio(g, "giant_walk", true, def.volume);
  kit::caption(g, *golem.audioS, "giant steps");
  golem.audioS->spatial = true;
  auto& dv = g.add_component<DistanceVolume>();
  dv.source = golem.audioS.get();
  dv.listener = def.listener;
  dv.maxVolume = def.volume;
  dv.hearRange = def.hearRange;

  // The cone: apex at the giant, opening along the cone object's local up.
  tw::GameObject& cone = s.create_object("Cone", &g);
  cone.transform().set_local_position({0, 0.8f, 0});
  auto& poly = cone.add_component<tw::PolygonCollider2D>();
  poly.set_trigger(true);
  std::vector<tw::Vec2> outline;
  outline.push_back({0, 0});
  const int arc = 6;
  for (int k = 0; k <= arc; ++k) {
    // Angles are measured from local up, hence sine for x and cosine for y. With a half angle of
    // 27 the steps are 9 degrees: k = 0 gives -27, k = 3 gives (0, 6.5), k = 6 about (2.95, 5.79).
    const float a = (-def.coneHalfAngle + 2 * def.coneHalfAngle * k / arc) * tw::kDeg2Rad;
    outline.push_back({def.coneLength * std::sin(a), def.coneLength * std::cos(a)});
  }
  poly.set_points(outline);
  auto& relay = cone.add_component<collisionDetection>();
  relay.ObjTag = "Player";
  relay.golem = &golem;
  auto& l = kit::point_light(cone, def.coneLength + 0.5f, def.coneIntensity, def.coneColor);
  // The light reaches slightly past the trigger, 60 degrees against 54 and 7 units against 6.5, so
  // the detection area lies within the lit shape. Keep the margins positive, or the player could
  // be caught outside the light.
  l.point_light_outer_angle = 2 * def.coneHalfAngle + 6;
  l.point_light_inner_angle = 2 * def.coneHalfAngle - 10;
  l.falloff_intensity = 0.35f;
  golem.detectionLight = &l;
  golem.detectionCollider = &poly;
  if (def.coneGlow > 0) {
    // Apex at the sprite's foot, drawn along the cone's up: it turns with the cone.
    tw::GameObject& glowGo = s.create_object("ConeGlow", &cone);
    const tw::SpriteRef art = tw::content::sprite("giant_cone");
    // Scaled by length only, so the drawn opening comes from the art and does not follow
    // coneHalfAngle.
    const float k = def.coneLength / art->size_units().y;
    glowGo.transform().set_local_scale({k, k, 1});
    auto& sr = glowGo.add_component<tw::SpriteRenderer>();
    sr.sprite = art;
    sr.sorting_layer = "Default";
    sr.color = tw::Color{def.coneColor.r, def.coneColor.g, def.coneColor.b, def.coneGlow};
    auto additive = std::make_shared<tw::Material>();
    additive->effect = tw::MaterialEffect::Additive;
    additive->name = "ConeGlow";
    sr.material = additive;
  }

  // Parented to the giant, not the cone, so it stays on the body while the cone turns.
  tw::GameObject& glow = s.create_object("GiantGlow", &g);
  glow.transform().set_local_position({0, 1.5f, 0});
  // Enough to read the body as a shape beside its cone, far too little to light the ground.
  kit::point_light(glow, 3.2f, 0.45f, tw::Color{0.6f, 0.7f, 0.9f, 1});
  return golem;
}
