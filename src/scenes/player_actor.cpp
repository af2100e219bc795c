/*
 * Builds the player object with its body, art, sound and controller, then adds the optional
 * children and passes their pointers to `movement`. Flags in the def decide which parts exist, and
 * the pointer for a part left out is not assigned here. The controller's remaining fields are
 * filled once the parts exist; after that the revive offer and the camera are tied to the player.
 * A def that contradicts itself or the scene is logged but still built.
 */
#include "scenes/player_actor.hpp"

#include <memory>
#include <string>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics.hpp"
#include "play/night_controls.hpp"
#include "progression/revive_manager.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/revive_bindings.hpp"
#include "scenes/scene_kit.hpp"
#include "world/camera_follow.hpp"

namespace {

// What movement::start will pick for a scene of this name.
movement::State state_for(const std::string& scene) {
  return scene == scene_names::kBedRoom || scene == scene_names::kTheVoid ? movement::State::Menu
                                                                          : movement::State::Move;
}

tw::Light2D& light(tw::GameObject& go, const PlayerLightDef& d) {
  return kit::point_light(go, d.range, d.intensity, d.color);
}

}  // namespace

PlayerActor build_player_actor(tw::Scene& s, const PlayerDef& def) {
  // Only a report: def.state is still written to the controller below and holds until start picks
  // again. A def asking for Menu in "Gameplay" logs this and then ends up in Move.
  if (def.state != state_for(s.name()))
    tw::log_warning("Player: scene " + s.name() + " asks for another state than the controller will take at start");
  // One missing pointer of the three is enough to warn; the ReviveManager is still added below.
  if (def.revive && !(def.reviveCountdown && def.reviveButton && def.reviveButtonText))
    tw::log_warning("Player: a revive offer without its countdown, button or button text shows nothing");

  tw::GameObject& p = s.create_object("Player");
  p.tag = "Player";
  p.transform().set_position({def.position.x, def.position.y, 0});
  auto& body = p.add_component<tw::Rigidbody2D>();
  body.body_type = tw::BodyType::Dynamic;
  body.fixed_rotation = true;
  body.linear_damping = def.damping;
  auto& feet = p.add_component<tw::CircleCollider2D>();
  feet.set_radius(def.radius);
  // Raises the circle above the object's origin: with the default radius of 0.3 it spans local y
  // from -0.05 to 0.55.
  feet.set_offset({0, 0.25f});
  auto& anim = kit::animator(p, def.controller ? def.controller : night::player_controller());
  auto& look = kit::sprite(p, "player_south_idle", "Characters", 2);
  // Looping and set to play on awake; the controller gets this same source as audioS.
  auto& steps = kit::audio(p, def.footsteps, true, def.footstepVolume, true);
  auto& m = p.add_component<movement>();
  m.playerState = def.state;

  if (def.weapon) {
    // The controller's offsets run the other way round (north is -y, a flipped sprite +x), so
    // the circle's object is turned half a turn: north lands north.
    tw::GameObject& weapon = s.create_object("Weapon", &p);
    weapon.tag = "Weapon";
    weapon.transform().set_local_position({0, 0.5f, 0});
    weapon.transform().set_local_euler_angles({0, 0, 180});
    auto& axe = weapon.add_component<tw::CircleCollider2D>();
    axe.set_trigger(true);
    axe.set_radius(def.weaponRadius);
    m.axe = &axe;
  }

  if (def.flashlight) {
    tw::GameObject& torch = s.create_object("Flashlight", &p);
    torch.transform().set_local_position({0, 0.5f, 0});
    torch.add_component<flashlight>();
    // The helper sets the inner radius to 0, so the cone's own 0.5 has to be written after this
    // call.
    auto& cone = light(torch, def.torch);
    cone.point_light_outer_angle = def.torchOuterAngle;
    cone.point_light_inner_angle = def.torchInnerAngle;
    cone.point_light_inner_radius = 0.5f;
    cone.falloff_intensity = 0.6f;
  }

  if (def.lights) {
    tw::GameObject& progress = s.create_object("deathLight", &p);
    progress.transform().set_local_position({0, 0.4f, 0});
    light(progress, def.progressLight);
    // The controller gets the light's object, not its Light2D; the glow made next is not handed to
    // it at all.
    m.deathLight = &progress;

    tw::GameObject& glow = s.create_object("PlayerGlow", &p);
    glow.transform().set_local_position({0, 0.5f, 0});
    light(glow, def.glow);
  }

  if (def.weapon) {
    tw::GameObject& swing = s.create_template("AttackAnim");
    kit::sprite(swing, "swing_fx", "Characters", 3);
    kit::animator(swing, night::swing_controller());
    swing.add_component<HideAfter>().seconds = 0.35f;
    m.AttackAnim = &swing;
  }

  auto blood = std::make_shared<SpriteSheet>();
  // One entry holding four sprites, blood_0 to blood_3; the resize must come first because the
  // loop indexes sprites[0].
  blood->sprites.resize(1);
  for (int k = 0; k < 4; ++k) blood->sprites[0].myArray.push_back(tw::content::sprite("blood_" + std::to_string(k)));

  m.spawnParent = def.spawnParent;
  m.audioS = &steps;
  m.deathSound = tw::content::clip("death");
  m.swingSound = tw::content::clip("swing");
  m.hearbeat = tw::content::clip("heartbeat");
  m.rainFootsteps = tw::content::clip("footstep_rain");
  m.happyBirthDay = tw::content::clip("happy_birthday");
  m.stabSound = tw::content::clip("stab");
  m.heartBeat = def.heartBeat;
  m.dynamicJ = def.joystick;
  m.rb = &body;
  m.anim = &anim;
  m.spriteR = &look;
  m.poem1 = def.poem1;
  m.poem2 = def.poem2;
  m.sleepSprite = def.sleepSprite;
  m.showAfterDeath = def.showAfterDeath;
  m.cam = def.camera ? def.camera->get_component<tw::Camera>() : nullptr;
  m.spriteS = blood;
  m.baseSpeed = def.speed;
  m.speed = def.speed;
  m.maxLives = def.maxLives;
  m.knockbackTime = def.knockbackTime;
  m.minBleedingOffset = def.minBleedingOffset;
  m.maxBleedingOffset = def.maxBleedingOffset;
  m.attackSpeed = def.attackSpeed;
  m.eyeDuration = 0;
  m.pages2 = def.pages;

  // The revive pointer stays null unless the block below fills it.
  PlayerActor out{&p, &m, nullptr};
  if (def.revive) {
    auto& revive = p.add_component<ReviveManager>();
    revive.countdownText = def.reviveCountdown;
    revive.reviveButton = def.reviveButton;
    revive.reviveButtonText = def.reviveButtonText;
    revive.player = &m;
    bind_revive_offer(revive, m);
    out.revive = &revive;
  }

  if (def.camera) {
    // A camera object without the follow component is still moved over the player by the next
    // line.
    if (auto* follow = def.camera->get_component<camera>()) follow->m_Target = &p;
    // The camera starts at z -10 while the player stands at z 0, with the same x and y.
    def.camera->transform().set_position({def.position.x, def.position.y, -10});
  }
  return out;
}
