// "TheVoid": the end scene after nights 3 and 4. Darkness all round, a little floor where the
// lights fall, the player and, ahead, the knife.
//
// Objects (roots in creation order; children indented):
//   Camera2D      tw::Camera (black) and `camera`, the damped follow of the player
//   GlobalLight   the void's ambient: almost nothing
//   Floor         tiles of the void's floor, seen only under the lights
//   HeartBeat     the heartbeat, faint; the final walk fades it up (movement.heartBeat)
//   EndSequence   inactive: the end sequence, activated by the final stab (movement.showAfterDeath)
//   Knife         `Knife`, its circle (made a trigger by the knife), sprite and a pale light
//     glitch      the glitch picture, hidden until the knife is taken (the knife's first child)
//   Player        the shared player (state Menu: walks, no weapon, torch or revive), with a glow
#include "scenes/the_void_scene.hpp"

#include <memory>
#include <string>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/knife.hpp"
#include "play/movement.hpp"
#include "scenes/end_sequence.hpp"
#include "scenes/player_actor.hpp"
#include "scenes/scene_kit.hpp"
#include "world/camera_follow.hpp"

namespace {

// --- The void's authored values ----------------------------------------------------------------

constexpr float kViewHalfHeight = 5.0f;
constexpr float kCameraDamp = 3.0f;   // the camera trails the player a little
constexpr float kCameraAhead = 1.5f;  // and looks ahead of it, towards the knife
constexpr float kAmbient = 0.05f;
// The player starts below the knife, far enough that the walk up is a moment of its own.
constexpr tw::Vec2 kPlayerStart{0, -2.5f};
constexpr tw::Vec2 kKnifePosition{0, 2};
constexpr float kKnifeReach = 0.7f;  // radius of the knife's pick-up circle
constexpr float kHeartBeatVolume = 0.15f;
constexpr int kFloorTiles = 7;        // a square of 7 x 7 tiles of 4 units
constexpr float kFloorTileUnits = 4;  // 128 px at 32 px per unit
const tw::Color kCold{0.7f, 0.75f, 0.95f, 1};

tw::AnimatorControllerRef glitch_animation() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = "knife_glitch";
  tw::AnimState st;
  st.name = "glitch";
  st.frames = tw::content::frames("glitch");
  st.fps = tw::content::frames_fps("glitch");  // three a second at most: no flashing
  st.loop = true;
  c->states.push_back(st);
  return c;
}

void build_the_void(tw::Scene& s) {
  tw::GameObject& camGo = s.create_object("Camera2D");
  camGo.transform().set_position({0, 0, -10});
  auto& cam = camGo.add_component<tw::Camera>();
  cam.orthographic_size = kViewHalfHeight;
  cam.background = tw::Color::black();
  auto& follow = camGo.add_component<camera>();
  follow.m_DampTime = kCameraDamp;
  follow.m_YOffset = kCameraAhead;

  tw::GameObject& global = s.create_object("GlobalLight");
  auto& ambient = global.add_component<tw::Light2D>();
  ambient.light_type = tw::LightType::Global;
  ambient.intensity = kAmbient;
  ambient.color = kCold;

  tw::GameObject& floor = s.create_object("Floor");
  const float half = (kFloorTiles - 1) * kFloorTileUnits * 0.5f;
  for (int y = 0; y < kFloorTiles; ++y)
    for (int x = 0; x < kFloorTiles; ++x) {
      tw::GameObject& tile = s.create_object("tile", &floor);
      tile.transform().set_position(
          {static_cast<float>(x) * kFloorTileUnits - half, static_cast<float>(y) * kFloorTileUnits - half, 0});
      auto& r = kit::sprite(tile, "void_floor", "background", -10);
      r.flip_x = (x + y) % 2 == 1;  // breaks up the repeat
      r.flip_y = x % 3 == 0;
    }

  tw::GameObject& heartBeat = s.create_object("HeartBeat");
  kit::caption(heartBeat, kit::audio(heartBeat, "heartbeat", true, kHeartBeatVolume, true), "heartbeat", false);

  tw::GameObject& ending = build_end_sequence(s);

  tw::GameObject& knifeGo = s.create_object("Knife");
  knifeGo.transform().set_position({kKnifePosition.x, kKnifePosition.y, 0});
  tw::GameObject& glitch = s.create_object("glitch", &knifeGo);  // first child, as the knife expects
  auto& picture = kit::sprite(glitch, "glitch", "Overlay", 50);
  picture.lit = false;
  kit::animator(glitch, glitch_animation());
  glitch.set_active(false);
  kit::sprite(knifeGo, "knife", "Characters", 1);
  knifeGo.add_component<tw::CircleCollider2D>().set_radius(kKnifeReach);
  kit::point_light(knifeGo, 2.5f, 0.8f, kCold);
  knifeGo.add_component<Knife>();

  PlayerDef def;
  def.state = movement::State::Menu;
  def.weapon = def.flashlight = def.revive = false;
  def.lights = true;  // the glow keeps the player readable; the progress light goes at start
  def.footsteps = "footstep_rain";
  def.position = kPlayerStart;
  def.camera = &camGo;
  def.heartBeat = &heartBeat;
  def.showAfterDeath = &ending;
  build_player_actor(s, def);
}

}  // namespace

void register_the_void_scene(tw::Engine& engine) { engine.register_scene(scene_names::kTheVoid, build_the_void); }
