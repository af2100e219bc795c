// "Gameplay": the night in the forest, built from the forest map.
//
// Objects (roots in creation order; children indented). Names are what other code finds:
//   GlobalLight          the night's ambient: very low and cold
//   Camera2D             tw::Camera, `camera` (damped follow), AudioListener, ShakeReceiver,
//                        PostProcessVolume, the wind loop
//   Forest               `renderUniversal`: far chunks switch off; `CanopyFade`: tree tops over
//                        the player (or a dog near it) turn see-through
//     don't disable      the ground tiles (never switched)
//     chunk_X_Y          trees (circle colliders), rocks (colliders), bushes (none), light pools
//   NavGrid              NavGridSource over the map bounds
//   render               the populator `render`; totems, spiders and traps are placed under it
//     spawnPointsTotems, spawnPointsSpiders, spawnPointsCanons   one child per marker
//   spawnParent          the player's spawn points (their names are store keys)
//   Player               tag "Player": `movement`, Rigidbody2D, body circle, Animator,
//                        SpriteRenderer, footsteps AudioSource, ReviveManager
//     Weapon             tag "Weapon": the weapon's trigger circle (turned 180 degrees, see player_actor.cpp)
//     Flashlight         `flashlight`, the torch cone (Light2D)
//     deathLight         the progress light
//     PlayerGlow         a small pool so the player stays readable
//   Giant1, Giant2       `Golem`, Rigidbody2D, SpriteRenderer, Animator, walking loop,
//                        DistanceVolume
//     Cone               trigger polygon + `collisionDetection` + the cone Light2D
//       ConeGlow         the cone drawn over the light map (additive), seen at any brightness
//     GiantGlow          a dim light on the body
//   GameplayManager      `GameplayManager`, `AdManager` (the ad hook; no ad is ever shown)
//   DogSpawner           `DogSpawner`; dogs are placed under it
//   Crows                `CrowGen`; crows are placed under it
//   CreepyMusic          `CreepyMusicManager`
//   Glitch               `glitch` overlay (screen-space through `follow`), its music
//   Eye                  `LookAt` with its light; `startPos` is the player
//   SprintButton         KeyHoldButton (TouchButton held by Left Shift too) + `Sprint`, drawn in
//                        the world and kept on screen by `follow`
//   HUD                  canvas: Joystick/JoystickHint/JoystickKnob, AttackButton,
//                        EyeButton/EyeFill, EyeIcon, EyeTime, HealthBar, TotemIcon, TotemCount,
//                        NightWeekday, key names, Hint0-3, BiteMark, SprintBar, ReviveCountdown,
//                        ReviveButton/ReviveButtonText; the HUD's readers (gameplay_hud.cpp)
//   Controls             NightKeys: attack, eye and accept by their keys and pad buttons;
//                        TouchControlsShown: the touch controls step aside for a pad or the keys;
//                        TouchSizer: 9 mm at least on the display, inside its safe area
//   PauseCanvas, Pause   the pause button, the pause and settings screens (pause_screen.cpp)
// Templates: Dog (child Eyes: `GlowEyes`), Totem, Spider, Trap (child 0 Cannon), Bullet, Crow,
// Splatter, AttackAnim.
//
// Built here from the values below; the parts are made by forest_builder.cpp (Forest, NavGrid),
// player_actor.cpp (Player, AttackAnim), giant_actor.cpp (the giants), gameplay_templates.cpp
// (the other templates) and gameplay_hud.cpp (HUD). night_effects.cpp dresses the built night last:
// shadows, the puddles, the options panel and frame counter on the HUD, GraphicsEffects.
#include "scenes/gameplay_scene.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "content/fallback_forest.hpp"
#include "home/ad_manager.hpp"
#include "home/ambience.hpp"
#include "home/options.hpp"
#include "platform/core/log.hpp"
#include "platform/effects/shake.hpp"
#include "play/gameplay_manager.hpp"
#include "play/movement.hpp"
#include "play/night_controls.hpp"
#include "play/night_look.hpp"
#include "play/pause_menu.hpp"
#include "play/sprint.hpp"
#include "scenes/forest_builder.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/giant_actor.hpp"
#include "scenes/night_effects.hpp"
#include "scenes/pause_screen.hpp"
#include "scenes/player_actor.hpp"
#include "scenes/revive_bindings.hpp"
#include "scenes/scene_kit.hpp"
#include "world/camera_follow.hpp"
#include "world/canopy_fade.hpp"
#include "world/crows.hpp"
#include "world/dog_spawner.hpp"
#include "world/look_at.hpp"
#include "world/render.hpp"

namespace {

using tw::Color;
using tw::Vec2;

// --- The night's authored values -------------------------------------------------------------

// View: 14 units tall (about 25 wide): enough to see a dog coming, little enough to feel hemmed in.
constexpr float kOrthoSize = 7.0f;
// The camera trails the player by about a third of a second of walking; the default of 10 s
// would leave the player off screen.
constexpr float kCameraDampTime = 0.3f;

constexpr float kTorchRange = 10.0f;    // units
constexpr float kTorchOuterAngle = 62;  // degrees
constexpr float kTorchInnerAngle = 34;
constexpr float kTorchIntensity = 1.6f;
const Color kTorchColor{1.0f, 0.93f, 0.78f, 1};
constexpr float kPlayerGlowRange = 1.8f;  // the player is never a blank in the dark
constexpr float kPlayerGlowIntensity = 0.4f;
constexpr float kProgressLightRange = 4.0f;  // the ring that widens with each totem
constexpr float kProgressLightIntensity = 0.55f;

// Player. Walking 3 u/s with a sprint of 1.5 x (the default bonus): dogs sit between the two.
constexpr float kPlayerSpeed = 3.0f;
// A little damping so a bite's push dies out; it slows walking by about 4 %, dogs alike.
constexpr float kPlayerDamping = 2.0f;
constexpr float kPlayerRadius = 0.3f;
constexpr int kMaxLives = 3;
constexpr float kKnockbackTime = 0.4f;
constexpr float kMinBleeding = 1.5f;  // seconds between splats at one life left ...
constexpr float kMaxBleeding = 5.0f;  // ... and towards full lives
// The weapon's circle: big enough to land a swing on a dog at arm's length.
constexpr float kWeaponRadius = 0.75f;

// Dogs: faster than walking (3), slower than sprinting (4.5): outrun them only with the bar.
// At 3.7 a player who sees only what the torch and the dogs' eyes show lost every night 4 (0 of
// 20 seeds, tools/autoplay_seeds.sh); at 3.4 the nights fall 20, 19, 18, 4 of 20.
constexpr float kDogSpeed = 3.4f;
constexpr int kDogSpawnDist = 14;       // just off the edge of the view
constexpr int kDogCooldownVariety = 5;  // seconds either way around the night's interval
constexpr float kDogKnockback = 5.0f;   // impulse on the player per bite
constexpr float kDogDeathSlide = 3.0f;  // impulse of a killed dog sliding on
constexpr float kDogVolume = 0.55f;

// Giants: the cone is long and bright enough to be seen from the edge of the view, narrow
// enough to step out of once it is seen.
constexpr float kConeLength = 6.5f;
constexpr float kConeHalfAngle = 27;  // degrees
constexpr float kConeIntensity = 0.9f;
const Color kConeColor{1.0f, 0.92f, 0.62f, 1};
// Its glow over the light map keeps it 3 : 1 above the ground beside it at the brightest setting.
constexpr float kConeGlow = 0.4f;
constexpr float kGiantJump = 0.05f;  // the lunge: impulse = this x distance^2
constexpr float kGiantHearRange = 32;
constexpr float kGiantVolume = 0.8f;
constexpr float kNight1GiantSpeed = 2.75f;  // the night-1 row, used when no night is stored

// Totems: a warm glow, seen only within 15 units (the totem's own switch); the map spreads
// them so that the next one is usually beyond that, which is what the eye is for.
constexpr float kTotemLightRange = 5.0f;
constexpr float kTotemLightIntensity = 2.2f;
const Color kTotemColor{1.0f, 0.5f, 0.18f, 1};

// Eye: circles the player close enough to read, points for the default 8 s.
constexpr float kEyeCircling = 2.4f;

// Spiders crawl slower than a walk: a scare to step away from, not a chase.
constexpr float kSpiderSpeed = 2.2f;
constexpr float kSpiderWakeRadius = 2.6f;

// Crows: a flock every 17 s or so, from below the view up through it.
constexpr int kCrowCooldown = 17;
constexpr float kCrowMinSize = 0.8f, kCrowMaxSize = 1.3f;
constexpr float kCrowMinSpeed = 4.0f, kCrowMaxSpeed = 7.0f;

// Glitch overlay: faint, so a burst unsettles without flashing.
constexpr float kGlitchAlpha = 0.16f;

// Forest switching: chunks of 16 x 16 units; a chunk is on while its centre is within 30
// units of the player (view half-diagonal 14.3 + chunk half-diagonal 11.3 + canopy and lag).
constexpr float kChunkSize = 16.0f;
constexpr float kRenderDistance = 30.0f;

// The creepy music's clips and their volumes, one column per clip.
// clang-format off
constexpr const char* kCreepy[] = {"creepy_0", "creepy_1", "creepy_2", "creepy_3", "creepy_4", "creepy_5"};
constexpr float kCreepyVolume[] = {0.55f,      0.5f,       0.6f,       0.5f,       0.45f,      0.55f};

// Back to front.
const std::vector<std::string> kSortingLayers = {"background", "Default", "Characters", "Trees", "Giants", "Sky",
                                                 "Overlay"};
// clang-format on

// --- the parts -------------------------------------------------------------------------------

struct Night {
  tw::Scene& s;
  const tw::content::ForestMap& map;
  tw::GameObject* camera = nullptr;
  tw::GameObject* player = nullptr;
  movement* controller = nullptr;
};

void build_light_and_camera(Night& n) {
  tw::GameObject& global = n.s.create_object("GlobalLight");
  auto& ambient = global.add_component<tw::Light2D>();
  ambient.light_type = tw::LightType::Global;
  ambient.intensity = night_look::kAmbient;  // shared with the brightness screen
  ambient.color = night_look::kAmbientColor;

  tw::GameObject& cam = n.s.create_object("Camera2D");
  cam.transform().set_position({0, 0, -10});
  auto& c = cam.add_component<tw::Camera>();
  c.orthographic_size = kOrthoSize;
  c.background = Color{0.01f, 0.01f, 0.02f, 1};
  auto& follow = cam.add_component<camera>();
  follow.m_DampTime = kCameraDampTime;
  cam.add_component<tw::AudioListener>();
  cam.add_component<tw::ShakeReceiver>();
  auto& post = cam.add_component<tw::PostProcessVolume>();
  post.vignette_intensity = 0.55f;
  post.vignette_smoothness = 0.45f;
  post.grain_intensity = 0.18f;
  post.grading_tint = night_look::kGradingTint;
  post.grading_saturation = night_look::kGradingSaturation;
  kit::audio(cam, "wind_loop", true, 0.35f, true);
  n.camera = &cam;
}

void add_points(tw::Scene& s, tw::GameObject& parent, const std::vector<tw::content::MapPoint>& points) {
  for (const auto& p : points) s.create_object(p.name, &parent).transform().set_position({p.pos.x, p.pos.y, 0});
}

void build_player(Night& n, const night::Hud& hud) {
  tw::Scene& s = n.s;
  tw::GameObject& spawns = s.create_object("spawnParent");
  add_points(s, spawns, n.map.spawn_points);

  PlayerDef def;
  def.position = n.map.spawn_points.empty() ? Vec2{} : n.map.spawn_points[0].pos;
  def.speed = kPlayerSpeed;
  def.damping = kPlayerDamping;
  def.radius = kPlayerRadius;
  def.maxLives = kMaxLives;
  def.knockbackTime = kKnockbackTime;
  def.minBleedingOffset = kMinBleeding;
  def.maxBleedingOffset = kMaxBleeding;
  def.weaponRadius = kWeaponRadius;
  def.torch = {kTorchRange, kTorchIntensity, kTorchColor};
  def.torchOuterAngle = kTorchOuterAngle;
  def.torchInnerAngle = kTorchInnerAngle;
  def.progressLight = {kProgressLightRange, kProgressLightIntensity, Color{0.95f, 0.75f, 0.55f, 1}};
  def.glow = {kPlayerGlowRange, kPlayerGlowIntensity, Color{0.8f, 0.85f, 1.0f, 1}};
  def.pages = 5;  // night 1's count, kept when no night is stored
  def.camera = n.camera;
  def.spawnParent = &spawns;
  def.joystick = hud.joystick;
  def.reviveCountdown = hud.countdown;
  def.reviveButton = hud.revive;
  def.reviveButtonText = hud.reviveText;
  const PlayerActor player = build_player_actor(s, def);
  n.player = player.object;
  n.controller = player.controller;
}

void build_night(tw::Scene& s, const tw::content::ForestMap& map) {
  tw::set_sorting_layers(kSortingLayers);
  Night n{s, map};
  build_light_and_camera(n);
  tw::GameObject& forest = build_forest(s, map, {.chunkSize = kChunkSize, .renderDistance = kRenderDistance});

  // The populator and its markers.
  tw::GameObject& pop = s.create_object("render");
  auto& r = pop.add_component<render>();
  add_points(s, s.create_object(r.sPTName, &pop), map.markers.totems);
  add_points(s, s.create_object(r.sPSName, &pop), map.markers.spiders);
  add_points(s, s.create_object(r.sPCName, &pop), map.markers.traps);
  r.totems = 5;  // night 1's row, kept when no night is stored
  r.spiders = 6;
  r.canons = 0;

  tw::GameObject& splatter = night::splatter_template(s);
  tw::GameObject& bullet = night::bullet_template(s);
  r.totem = &night::totem_template(
      s, {.lightRange = kTotemLightRange, .lightIntensity = kTotemLightIntensity, .lightColor = kTotemColor});
  r.spiderGO = &night::spider_template(
      s, {.speed = kSpiderSpeed, .wakeRadius = kSpiderWakeRadius, .viewHeight = 2 * kOrthoSize});
  r.canon = &night::trap_template(s, bullet);

  night::Hud hud = night::build_hud(s);
  build_player(n, hud);
  forest.get_component<renderUniversal>()->Player = n.player;
  forest.get_component<CanopyFade>()->player = n.player;

  GiantDef giant{.speed = kNight1GiantSpeed,
                 .jump = kGiantJump,
                 .volume = kGiantVolume,
                 .hearRange = kGiantHearRange,
                 .coneLength = kConeLength,
                 .coneHalfAngle = kConeHalfAngle,
                 .coneIntensity = kConeIntensity,
                 .coneColor = kConeColor,
                 .coneGlow = kConeGlow,
                 .splatter = &splatter,
                 .listener = n.player};
  giant.name = "Giant1";
  giant.path = map.giant_paths.at(0);
  Golem& g1 = build_giant_actor(s, giant);
  giant.name = "Giant2";
  giant.path = map.giant_paths.at(1);
  Golem& g2 = build_giant_actor(s, giant);

  tw::GameObject& spawnerGo = s.create_object("DogSpawner");
  auto& spawner = spawnerGo.add_component<DogSpawner>();
  spawner.doggy = &night::dog_template(s,
                                       {.speed = kDogSpeed,
                                        .deathSlide = kDogDeathSlide,
                                        .knockback = kDogKnockback,
                                        .volume = kDogVolume,
                                        .damping = kPlayerDamping},
                                       splatter);
  spawner.cooldown = 90;
  spawner.cooldownVariety = kDogCooldownVariety;
  spawner.spawnDist = kDogSpawnDist;
  spawner.player = n.player;

  tw::GameObject& crowsGo = s.create_object("Crows");
  auto& crows = crowsGo.add_component<CrowGen>();
  crows.crow = &night::crow_template(s);
  crows.cooldown = kCrowCooldown;
  crows.player = n.player;
  crows.minSize = kCrowMinSize;
  crows.maxSize = kCrowMaxSize;
  crows.minCrowSpeed = kCrowMinSpeed;
  crows.maxCrowSpeed = kCrowMaxSpeed;

  tw::GameObject& creepyGo = s.create_object("CreepyMusic");
  auto& creepy = creepyGo.add_component<CreepyMusicManager>();
  for (std::size_t k = 0; k < std::size(kCreepy); ++k) {
    creepy.creepySounds.push_back(tw::content::clip(kCreepy[k]));
    creepy.vol.push_back(kCreepyVolume[k]);
  }

  // The glitch overlay covers the view through the camera; the component shows and hides it.
  tw::GameObject& glitchGo = s.create_object("Glitch");
  auto& gl = glitchGo.add_component<glitch>();
  gl.minRandomCooldown = 30;  // night 1's row, kept when no night is stored
  gl.maxRandomCooldown = 50;
  auto& overlay = kit::sprite(glitchGo, "glitch", "Overlay", 10);
  overlay.lit = false;
  overlay.color = Color{1, 1, 1, kGlitchAlpha};
  const Vec2 os = overlay.size();
  if (os.x > 0 && os.y > 0) {
    const float k = std::max(2 * kOrthoSize * 16.0f / 9.0f / os.x, 2 * kOrthoSize / os.y) * 1.05f;
    glitchGo.transform().set_local_scale({k, k, 1});
  }
  kit::audio(glitchGo, "glitch_music", true, 0.5f).bus = tw::AudioBus::Music;
  kit::animator(glitchGo, night::glitch_controller());
  auto& gf = glitchGo.add_component<follow>();
  gf.followsCamera = true;
  gf.offsetZ = 10;

  // The eye.
  tw::GameObject& eyeGo = s.create_object("Eye");
  auto& eye = eyeGo.add_component<LookAt>();
  auto& eyeSprite = kit::sprite(eyeGo, "eye_seek", "Overlay", 4);
  eyeSprite.lit = false;
  kit::point_light(eyeGo, 1.4f, 1.0f, Color{0.55f, 0.75f, 1.0f, 1});
  eye.anim = &kit::animator(eyeGo, night::eye_controller());
  kit::audio(eyeGo, "eye_use", false, 0.6f);
  eye.circlingDist = kEyeCircling;
  eye.startPos = n.player;
  eye.found = tw::content::sprite("eye_found");
  eye.nullSprite = tw::content::sprite("eye_blank");
  eye.angleOffset = 0;
  n.controller->arrow = &eye;

  // The sprint button: a world sprite kept in the lower right of the view.
  tw::GameObject& sprintGo = s.create_object("SprintButton");
  auto& button = sprintGo.add_component<KeyHoldButton>();
  auto& bsprite = kit::sprite(sprintGo, "hud_sprint", "Overlay", 20);
  bsprite.lit = false;
  button.img = &bsprite;
  button.idleSpr = tw::content::sprite("hud_sprint");
  button.pressedSpr = tw::content::sprite("hud_sprint_pressed");
  button.camMain = n.camera->get_component<tw::Camera>();
  const float ppu = 360.0f / kOrthoSize;  // logical pixels per world unit
  const float drawn = 126.0f;             // px on screen
  const float k = bsprite.size().x > 0 ? drawn / (bsprite.size().x * ppu) : 1;
  sprintGo.transform().set_local_scale({k, k, 1});
  auto& sf = sprintGo.add_component<follow>();
  sf.followsCamera = true;
  sf.offsetX = (night::kSprintButtonScreenX - 640.0f) / ppu;
  sf.offsetY = -(night::kSprintButtonScreenY - 360.0f) / ppu;
  sf.offsetZ = 10;
  auto& sprint = sprintGo.add_component<Sprint>();
  sprint.sprButton = &button;
  sprint.fillBar = hud.sprintFill;

  tw::GameObject& healthGo = hud.healthFill->game_object();
  auto& health = healthGo.add_component<HealthBar>();
  health.img = hud.healthFill;
  health.player = n.controller;
  night::wire_hud(s, hud, *n.controller, eye, button);

  // Buttons and keys call the same operations.
  tw::Ref<movement> pm(n.controller);
  tw::Ref<LookAt> pe(&eye);
  tw::Ref<tw::GameObject> icon(hud.eyeIcon);
  hud.attack->add_listener([pm] {
    if (pm) pm->attackClicked();
  });
  hud.eye->add_listener([pe, icon] {
    if (pe) pe->UseAbility(icon.get());
  });

  tw::GameObject& managerGo = s.create_object("GameplayManager");
  auto& manager = managerGo.add_component<GameplayManager>();
  manager.dogSpawner = &spawner;
  manager.glitch = &gl;
  manager.golem1 = &g1;
  manager.golem2 = &g2;
  manager.render = &r;
  manager.player = n.controller;
  managerGo.add_component<AdManager>();
  bind_revive_button(*hud.revive, *n.controller, manager);

  tw::GameObject& controls = s.create_object("Controls");
  auto& keysC = controls.add_component<NightKeys>();
  keysC.player = n.controller;
  keysC.eye = &eye;
  keysC.eyeIcon = hud.eyeIcon;
  keysC.reviveButton = hud.revive;

  add_night_effects(s, map);

  auto& touchShown = controls.add_component<TouchControlsShown>();
  if (tw::GameObject* stickHint = hud.joystick->game_object().find_child("JoystickHint"))
    touchShown.controls.emplace_back(stickHint);
  touchShown.controls.emplace_back(&hud.attack->game_object());
  touchShown.controls.emplace_back(&hud.eye->game_object());
  touchShown.controls.emplace_back(&sprintGo);

  PauseMenu& pause = build_pause_screen(s, *n.controller, *hud.revive);
  if (tw::GameObject* o = s.find("OptionsManager")) pause.options = o->get_component<Options>();
  auto& sizer = controls.add_component<TouchSizer>();
  for (tw::GameObject* c :
       {&hud.attack->game_object(), &hud.eye->game_object(), &hud.revive->game_object(), pause.pauseButton.get()})
    if (c) sizer.controls.emplace_back(c);
}

// Checks what the scene itself needs of a map beyond what the loader checks.
bool usable(const tw::content::ForestMap& m, std::string& why) {
  if (m.giant_paths.size() < 2) why = "fewer than two giant paths";
  else if (m.spawn_points.empty()) why = "no spawn points";
  else if (!(m.bounds.max.x > m.bounds.min.x && m.bounds.max.y > m.bounds.min.y)) why = "empty bounds";
  else if (!(m.bounds.max.x - m.bounds.min.x <= tw::content::kMaxMapExtent &&
             m.bounds.max.y - m.bounds.min.y <= tw::content::kMaxMapExtent))
    why = "bounds too wide";
  else return true;
  return false;
}

}  // namespace

// --- entry points --------------------------------------------------------------------------------

void build_gameplay_scene(tw::Scene& s, const tw::content::ForestMap& map) {
  std::string why;
  if (!usable(map, why)) {
    tw::log_error("Gameplay: the forest map cannot be used (" + why + "); using the small built-in forest");
    build_night(s, tw::content::fallback_forest());
    return;
  }
  build_night(s, map);
}

void build_gameplay_scene(tw::Scene& s, const std::string& map_path) {
  tw::content::ForestMap map;
  std::string error;
  if (!tw::content::load_forest_map(map_path, map, error)) {
    tw::log_error(error + "; using the small built-in forest");
    build_night(s, tw::content::fallback_forest());
    return;
  }
  build_gameplay_scene(s, map);
}

void register_gameplay_scene(tw::Engine& engine) {
  engine.register_scene(scene_names::kGameplay,
                        [](tw::Scene& s) { build_gameplay_scene(s, tw::content::default_forest_map_path()); });
}
