// "Gameplay": the night in the forest, built from the forest map.
//
// Objects (roots in creation order; children indented). Names are what other code finds:
//   GlobalLight          the night's ambient: very low and cold
//   Camera2D             tw::Camera, `camera` (damped follow), ShakeReceiver, PostProcessVolume,
//                        the wind loop
//   Forest               `renderUniversal`: far chunks switch off
//     don't disable      the ground tiles (never switched)
//     chunk_X_Y          trees (circle colliders), rocks (colliders), bushes (none), light pools
//   NavGrid              NavGridSource over the map bounds
//   render               the populator `render`; totems, spiders and traps are placed under it
//     spawnPointsTotems, spawnPointsSpiders, spawnPointsCanons   one child per marker
//   spawnParent          the player's spawn points (their names are store keys)
//   Player               tag "Player": `movement`, Rigidbody2D, body circle, Animator,
//                        SpriteRenderer, footsteps AudioSource, ReviveManager
//     Weapon             tag "Weapon": the weapon's trigger circle (turned 180 degrees, see below)
//     Flashlight         `flashlight`, the torch cone (Light2D)
//     deathLight         the progress light
//     PlayerGlow         a small pool so the player stays readable
//   Giant1, Giant2       `Golem`, Rigidbody2D, SpriteRenderer, Animator, walking loop,
//                        DistanceVolume
//     Cone               trigger polygon + `collisionDetection` + the cone Light2D
//     GiantGlow          a dim light on the body
//   GameplayManager      `GameplayManager`, `AdManager` (the ad hook; no ad is ever shown)
//   DogSpawner           `DogSpawner`; dogs are placed under it
//   Crows                `CrowGen`; crows are placed under it
//   CreepyMusic          `CreepyMusicManager`
//   Glitch               `glitch` overlay (screen-space through `follow`), its music
//   Eye                  `LookAt` with its light; `startPos` is the player
//   SprintButton         KeyHoldButton (TouchButton held by Left Shift too) + `Sprint`, drawn in
//                        the world and kept on screen by `follow`
//   HUD                  canvas: Joystick, AttackButton, EyeButton/EyeIcon, HealthBar, SprintBar,
//                        ReviveCountdown, ReviveButton/ReviveButtonText
//   Controls             NightKeys: Space, E, Enter
// Templates: Dog, Totem, Spider, Trap (child 0 Cannon), Bullet, Crow, Splatter, AttackAnim.
#include "scenes/gameplay_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "home/ad_manager.hpp"
#include "home/ambience.hpp"
#include "platform/core/log.hpp"
#include "platform/nav/agent.hpp"
#include "platform/nav/bezier_path.hpp"
#include "play/gameplay_manager.hpp"
#include "play/movement.hpp"
#include "progression/revive_manager.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/night_effects.hpp"
#include "scenes/player_actor.hpp"
#include "world/blood_splatter.hpp"
#include "world/camera_follow.hpp"
#include "world/collision_detection.hpp"
#include "world/crows.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"
#include "world/golem.hpp"
#include "world/look_at.hpp"
#include "world/render.hpp"
#include "world/spider.hpp"
#include "world/totem.hpp"
#include "world/traps.hpp"

namespace {

using tw::Color;
using tw::Vec2;
using tw::Vec3;

// --- The night's authored values -------------------------------------------------------------

// View: 14 units tall (about 25 wide): enough to see a dog coming, little enough to feel hemmed in.
constexpr float kOrthoSize = 7.0f;
// The camera trails the player by about a third of a second of walking; the default of 10 s
// would leave the player off screen.
constexpr float kCameraDampTime = 0.3f;

// Darkness: the ambient is barely there; the torch and a few pools of light do the seeing.
constexpr float kAmbient = 0.22f;
const Color kAmbientColor{0.62f, 0.7f, 1.0f, 1};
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
constexpr float kDogSpeed = 3.7f;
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

// Ground: one texture of 16 x 16 ground tiles (32 x 32 units), repeated, mirrored at random.
constexpr int kGroundTiles = 16;

constexpr const char* kCreepy[] = {"creepy_0", "creepy_1", "creepy_2", "creepy_3", "creepy_4", "creepy_5"};
constexpr float kCreepyVolume[] = {0.55f, 0.5f, 0.6f, 0.5f, 0.45f, 0.55f};

const std::vector<std::string> kSortingLayers = {"background", "Default", "Characters", "Trees",
                                                 "Giants",     "Sky",     "Overlay"};

// --- helpers ---------------------------------------------------------------------------------

std::uint32_t hash2(int x, int y, std::uint32_t salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^ salt;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

tw::SpriteRenderer& sprite(tw::GameObject& go, const std::string& art, const char* layer, int order = 0) {
  auto& r = go.add_component<tw::SpriteRenderer>();
  r.sprite = tw::content::sprite(art);
  r.sorting_layer = layer;
  r.sorting_order = order;
  return r;
}

tw::Light2D& point_light(tw::GameObject& go, float range, float intensity, Color c) {
  auto& l = go.add_component<tw::Light2D>();
  l.light_type = tw::LightType::Point;
  l.point_light_outer_radius = range;
  l.point_light_inner_radius = 0;
  l.intensity = intensity;
  l.color = c;
  return l;
}

tw::AudioSource& audio(tw::GameObject& go, const std::string& clip, bool loop, float volume, bool play_now = false) {
  auto& a = go.add_component<tw::AudioSource>();
  a.clip = clip.empty() ? nullptr : tw::content::clip(clip);
  a.loop = loop;
  a.volume = volume;
  a.play_on_awake = play_now;
  return a;
}

tw::Animator& animator(tw::GameObject& go, tw::AnimatorControllerRef c) {
  auto& a = go.add_component<tw::Animator>();
  a.controller = std::move(c);
  return a;
}

// One ground texture made from the generated tiles, shared by every night.
tw::SpriteRef ground_sprite() {
  static const tw::SpriteRef s = [] {
    std::vector<tw::SpriteRef> tiles;
    for (int k = 0; k < 4; ++k) tiles.push_back(tw::content::sprite("ground_" + std::to_string(k)));
    const int tw_ = static_cast<int>(tiles[0]->rect.w), th = static_cast<int>(tiles[0]->rect.h);
    const int W = tw_ * kGroundTiles, H = th * kGroundTiles;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    for (int ty = 0; ty < kGroundTiles; ++ty)
      for (int tx = 0; tx < kGroundTiles; ++tx) {
        // Mostly plain grass, now and then litter or bare earth.
        const std::uint32_t h = hash2(tx, ty, 0x6e16u);
        const int kind = (h % 10) < 6 ? 0 : static_cast<int>(1 + (h >> 8) % 3);
        const tw::Sprite& t = *tiles[static_cast<std::size_t>(kind)];
        const auto& src = t.texture->pixels();
        const int sw = t.texture->width();
        const bool fx = (h >> 16) & 1, fy = (h >> 17) & 1;
        for (int y = 0; y < th; ++y)
          for (int x = 0; x < tw_; ++x) {
            const int sx = static_cast<int>(t.rect.x) + (fx ? tw_ - 1 - x : x);
            const int sy = static_cast<int>(t.rect.y) + (fy ? th - 1 - y : y);
            const std::size_t si = (static_cast<std::size_t>(sy) * sw + sx) * 4;
            const std::size_t di = (static_cast<std::size_t>(ty * th + y) * W + tx * tw_ + x) * 4;
            for (int c = 0; c < 4; ++c) px[di + c] = src[si + c];
          }
      }
    auto tex = std::make_shared<tw::Texture>(W, H, std::move(px), "night_ground");
    return tw::make_sprite(tex, "night_ground", {0.5f, 0.5f}, tiles[0]->pixels_per_unit);
  }();
  return s;
}

std::string tree_art(int kind, std::size_t index) {
  switch (kind) {
    case 0: return index % 3 == 0 ? "tree_3" : "tree_0";  // pines, now and then a tall one
    case 1: return "tree_1";
    case 2: return "tree_2";
    default: return "tree_4";
  }
}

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
  ambient.intensity = kAmbient;
  ambient.color = kAmbientColor;

  tw::GameObject& cam = n.s.create_object("Camera2D");
  cam.transform().set_position({0, 0, -10});
  auto& c = cam.add_component<tw::Camera>();
  c.orthographic_size = kOrthoSize;
  c.background = Color{0.01f, 0.01f, 0.02f, 1};
  auto& follow = cam.add_component<camera>();
  follow.m_DampTime = kCameraDampTime;
  cam.add_component<tw::ShakeReceiver>();
  auto& post = cam.add_component<tw::PostProcessVolume>();
  post.vignette_intensity = 0.55f;
  post.vignette_smoothness = 0.45f;
  post.grain_intensity = 0.18f;
  post.grading_tint = Color{0.82f, 0.88f, 1.05f, 1};
  post.grading_saturation = 0.7f;
  audio(cam, "wind_loop", true, 0.35f, true);
  n.camera = &cam;
}

void build_forest(Night& n) {
  const auto& b = n.map.bounds;
  tw::GameObject& forest = n.s.create_object("Forest");

  // Ground: never switched, whatever the distance of its tiles' centres.
  tw::GameObject& keep = n.s.create_object("don't disable", &forest);
  const tw::SpriteRef ground = ground_sprite();
  const Vec2 tile = ground->size_units();
  int i = 0;
  for (float y = b.min.y; y < b.max.y; y += tile.y)
    for (float x = b.min.x; x < b.max.x; x += tile.x, ++i) {
      tw::GameObject& g = n.s.create_object("ground", &keep);
      g.transform().set_position({x + tile.x / 2, y + tile.y / 2, 0});
      auto& r = g.add_component<tw::SpriteRenderer>();
      r.sprite = ground;
      r.sorting_layer = "background";
      r.sorting_order = -100;
      const std::uint32_t h = hash2(i, 7, 0x9e37u);
      r.flip_x = h & 1;
      r.flip_y = (h >> 1) & 1;
    }

  // Chunks, made on demand, centred on their square so the distance test means something.
  std::map<std::pair<int, int>, tw::GameObject*> chunks;
  auto chunk_for = [&](Vec2 p) -> tw::GameObject& {
    const int cx = static_cast<int>(std::floor((p.x - b.min.x) / kChunkSize));
    const int cy = static_cast<int>(std::floor((p.y - b.min.y) / kChunkSize));
    auto it = chunks.find({cx, cy});
    if (it != chunks.end()) return *it->second;
    tw::GameObject& c = n.s.create_object("chunk_" + std::to_string(cx) + "_" + std::to_string(cy), &forest);
    c.transform().set_position({b.min.x + (cx + 0.5f) * kChunkSize, b.min.y + (cy + 0.5f) * kChunkSize, 0});
    chunks[{cx, cy}] = &c;
    return c;
  };

  for (std::size_t k = 0; k < n.map.trees.size(); ++k) {
    const auto& t = n.map.trees[k];
    tw::GameObject& go = n.s.create_object("tree", &chunk_for(t.pos));
    go.transform().set_position({t.pos.x, t.pos.y, 0});
    go.transform().set_local_scale({t.scale, t.scale, 1});
    auto& r = sprite(go, tree_art(t.kind, k), "Trees", static_cast<int>(-t.pos.y * 4));
    r.flip_x = hash2(static_cast<int>(k), 1, 0x77u) & 1;
    // The trunk blocks; the collider's radius is in world units, so undo the sprite's scale.
    go.add_component<tw::CircleCollider2D>().radius = t.scale > 0 ? t.radius / t.scale : t.radius;
  }
  for (std::size_t k = 0; k < n.map.rocks.size(); ++k) {
    const auto& rk = n.map.rocks[k];
    tw::GameObject& go = n.s.create_object("rock", &chunk_for(rk.pos));
    go.transform().set_position({rk.pos.x, rk.pos.y, 0});
    sprite(go, "rock_" + std::to_string(rk.kind), "Default", 2);
    go.add_component<tw::CircleCollider2D>().radius = rk.radius;
  }
  for (std::size_t k = 0; k < n.map.bushes.size(); ++k) {
    const auto& bu = n.map.bushes[k];
    tw::GameObject& go = n.s.create_object("bush", &chunk_for(bu.pos));
    go.transform().set_position({bu.pos.x, bu.pos.y, 0});
    go.transform().set_local_scale({bu.scale, bu.scale, 1});
    sprite(go, "bush_" + std::to_string(bu.kind), "Default", 1).flip_x = k & 1;
  }
  for (const auto& l : n.map.lights) {
    tw::GameObject& go = n.s.create_object("lightPool", &chunk_for(l.pos));
    go.transform().set_position({l.pos.x, l.pos.y, 0});
    point_light(go, l.radius, l.intensity, Color{0.6f, 0.7f, 1.0f, 1}).falloff_intensity = 0.8f;
  }

  auto& ru = forest.add_component<renderUniversal>();
  ru.renderDistance = kRenderDistance;
  // Player is set once the player exists (build_player).

  tw::GameObject& nav = n.s.create_object("NavGrid");
  auto& grid = nav.add_component<tw::NavGridSource>();
  grid.min = b.min;
  grid.max = b.max;
  grid.cell_size = 0.5f;
  grid.agent_radius = 0.35f;
}

void add_points(tw::Scene& s, tw::GameObject& parent, const std::vector<tw::content::MapPoint>& points) {
  for (const auto& p : points) s.create_object(p.name, &parent).transform().set_position({p.pos.x, p.pos.y, 0});
}

// Blood splatter left by bites and stomps; also the sprite of the player's own splats.
tw::GameObject& splatter_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Splatter");
  sprite(t, "blood_1", "Default", 5);
  return t;
}

tw::GameObject& totem_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Totem");
  auto& tc = t.add_component<totem>();
  sprite(t, "totem_intact", "Characters");
  tc.anim = &animator(t, night::totem_controller());
  tc.audioS = &audio(t, "totem_shatter", false, 0.9f);
  t.add_component<tw::CircleCollider2D>().radius = 0.35f;  // stands in the way, like a tree
  tw::GameObject& light = s.create_object("Light", &t);
  light.transform().set_local_position({0, 0.6f, 0});
  point_light(light, kTotemLightRange, kTotemLightIntensity, kTotemColor);
  tc.Light = &light;
  tw::GameObject& hit = s.create_object("HitArea", &t);
  auto& area = hit.add_component<tw::CircleCollider2D>();
  area.is_trigger = true;
  area.radius = 0.6f;
  area.offset = {0, 0.5f};
  auto& relay = hit.add_component<TotemCollider>();
  relay.ObjTag = "Weapon";
  relay.totem = &tc;
  return t;
}

tw::GameObject& spider_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Spider");
  auto& sp = t.add_component<spider>();
  auto& body = t.add_component<tw::Rigidbody2D>();
  body.body_type = tw::BodyType::Kinematic;  // crawls over roots and stones alike
  sp.rb = &body;
  auto& wake = t.add_component<tw::CircleCollider2D>();  // the first circle: the wake-up area
  wake.is_trigger = true;
  wake.radius = kSpiderWakeRadius;
  auto& hit = t.add_component<tw::BoxCollider2D>();
  hit.is_trigger = true;
  hit.size = {0.7f, 0.45f};
  hit.offset = {0, 0.2f};
  sp.spriteR = &sprite(t, "spider_sleep", "Characters");
  sp.anim = &animator(t, night::spider_controller());
  sp.audioS = &audio(t, "spider_sound", false, 0.8f);
  sp.speed = kSpiderSpeed;
  // The picture, centred on the view while it shows (dark and still: no flash).
  tw::GameObject& pic = s.create_object("SpiderPicture", &t);
  auto& pr = sprite(pic, "spider_scare", "Overlay", 5);
  pr.lit = false;
  pr.color = Color{1, 1, 1, 0.85f};
  const Vec2 ps = pr.size();
  const float k = ps.y > 0 ? 2 * kOrthoSize / ps.y : 1;
  pic.transform().set_local_scale({k, k, 1});
  auto& pf = pic.add_component<follow>();
  pf.followsCamera = true;
  pf.offsetZ = 5;
  audio(pic, "spider_scare", false, 0.8f, true);
  pic.set_active(false);
  sp.spiderPNG = &pic;
  return t;
}

tw::GameObject& trap_template(tw::Scene& s, tw::GameObject& bullet) {
  tw::GameObject& t = s.create_template("Trap");
  auto& tile = t.add_component<TrapTile>();
  tile.clickSound = tw::content::clip("trap_click");
  auto& plate = t.add_component<tw::BoxCollider2D>();
  plate.is_trigger = true;
  plate.size = {1.1f, 1.1f};
  sprite(t, "trap_idle", "background", 1);
  animator(t, night::trap_controller());
  audio(t, "", false, 0.9f);
  tw::GameObject& c = s.create_object("Cannon", &t);  // child 0
  auto& cannon = c.add_component<Canon>();
  cannon.shoot = tw::content::clip("cannon_shot");
  cannon.bullet = &bullet;
  sprite(c, "cannon_idle", "Characters");
  animator(c, night::cannon_controller());
  audio(c, "", false, 0.9f);
  return t;
}

tw::GameObject& bullet_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Bullet");
  auto& b = t.add_component<Bullet>();
  b.targetTag = "Player";
  auto& col = t.add_component<tw::CircleCollider2D>();
  col.is_trigger = true;
  col.radius = 0.3f;
  sprite(t, "bullet", "Characters", 3).lit = false;
  point_light(t, 1.8f, 0.8f, Color{1.0f, 0.45f, 0.3f, 1});
  audio(t, "bullet_fly", true, 0.5f, true);
  return t;
}

tw::GameObject& dog_template(tw::Scene& s, tw::GameObject& splatter) {
  tw::GameObject& t = s.create_template("Dog");
  t.tag = "Dog";
  auto& d = t.add_component<Dog>();
  d.speed = kDogSpeed;
  d.acceleration = kDogDeathSlide;
  d.splatter = &splatter;
  d.splatterOffsetX = 0;
  d.splatterOffsetY = 0.3f;
  d.biteSound = tw::content::clip("dog_bite");
  d.weaponCol = "Weapon";
  d.playerCol = "Player";
  d.kbPower = kDogKnockback;
  d.audioVol = kDogVolume;
  auto& body = t.add_component<tw::Rigidbody2D>();
  body.linear_damping = kPlayerDamping;
  d.rb = &body;
  // The box is the body (bites come from touching it); the capsule inside is the hit area.
  auto& box = t.add_component<tw::BoxCollider2D>();
  box.size = {0.8f, 0.45f};
  box.offset = {0, 0.22f};
  d.bc = &box;
  auto& cap = t.add_component<tw::CapsuleCollider2D>();
  cap.is_trigger = true;
  cap.direction = tw::CapsuleDirection::Horizontal;
  cap.size = {0.9f, 0.4f};
  cap.offset = {0, 0.22f};
  d.cc = &cap;
  d.sp = &sprite(t, "dog_run", "Characters", 1);
  d.anim = &animator(t, night::dog_controller());
  d.audioS = &audio(t, "dog_run", true, kDogVolume, true);
  auto& agent = t.add_component<tw::PathAgent>();
  agent.max_speed = kDogSpeed;
  d.path = &agent;
  d.dest = &t.add_component<tw::DestinationSetter>();
  return t;
}

tw::GameObject& crow_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Crow");
  auto& c = t.add_component<Crow>();
  auto& body = t.add_component<tw::Rigidbody2D>();
  body.body_type = tw::BodyType::Kinematic;
  c.rb = &body;
  sprite(t, "crow_fly", "Sky");
  animator(t, night::crow_controller());
  audio(t, "crows", false, 0.3f, true);
  return t;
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

Golem& build_giant(Night& n, const char* name, const tw::content::GiantPath& path, tw::GameObject& splatter) {
  tw::Scene& s = n.s;
  tw::GameObject& g = s.create_object(name);
  auto& golem = g.add_component<Golem>();
  golem.pathCreator = std::make_shared<tw::BezierPath>(path.control_points, true);
  const Vec2 at = golem.pathCreator->point_at_distance(0);
  g.transform().set_position({at.x, at.y, 0});
  golem.swingSound = tw::content::clip("giant_stomp");
  golem.splatter = &splatter;
  golem.splatterOffsetY = 0.3f;
  golem.jumpStrengh = kGiantJump;
  golem.speed = kNight1GiantSpeed;
  auto& body = g.add_component<tw::Rigidbody2D>();
  body.linear_damping = 4;  // the lunge is a lurch, not a slide
  body.mass = 4;
  golem.rb = &body;
  golem.spriteR = &sprite(g, "giant_walk", "Giants");
  golem.anim = &animator(g, night::giant_controller());
  golem.audioS = &audio(g, "giant_walk", true, kGiantVolume);
  golem.audioS->spatial = true;
  auto& dv = g.add_component<DistanceVolume>();
  dv.source = golem.audioS.get();
  dv.listener = n.player;
  dv.maxVolume = kGiantVolume;
  dv.hearRange = kGiantHearRange;

  // The cone: apex at the giant, opening along the cone object's local up.
  tw::GameObject& cone = s.create_object("Cone", &g);
  cone.transform().set_local_position({0, 0.8f, 0});
  auto& poly = cone.add_component<tw::PolygonCollider2D>();
  poly.is_trigger = true;
  poly.points.push_back({0, 0});
  const int arc = 6;
  for (int k = 0; k <= arc; ++k) {
    const float a = (-kConeHalfAngle + 2 * kConeHalfAngle * k / arc) * tw::kDeg2Rad;
    poly.points.push_back({kConeLength * std::sin(a), kConeLength * std::cos(a)});
  }
  auto& relay = cone.add_component<collisionDetection>();
  relay.ObjTag = "Player";
  relay.golem = &golem;
  auto& l = point_light(cone, kConeLength + 0.5f, kConeIntensity, kConeColor);
  l.point_light_outer_angle = 2 * kConeHalfAngle + 6;
  l.point_light_inner_angle = 2 * kConeHalfAngle - 10;
  l.falloff_intensity = 0.35f;
  golem.detectionLight = &l;
  golem.detectionCollider = &poly;

  tw::GameObject& glow = s.create_object("GiantGlow", &g);
  glow.transform().set_local_position({0, 1.5f, 0});
  point_light(glow, 3.0f, 0.25f, Color{0.6f, 0.7f, 0.9f, 1});
  return golem;
}

void build_night(tw::Scene& s, const tw::content::ForestMap& map) {
  tw::set_sorting_layers(kSortingLayers);
  Night n{s, map};
  build_light_and_camera(n);
  build_forest(n);

  // The populator and its markers.
  tw::GameObject& pop = s.create_object("render");
  auto& r = pop.add_component<render>();
  add_points(s, s.create_object(r.sPTName, &pop), map.markers.totems);
  add_points(s, s.create_object(r.sPSName, &pop), map.markers.spiders);
  add_points(s, s.create_object(r.sPCName, &pop), map.markers.traps);
  r.totems = 5;  // night 1's row, kept when no night is stored
  r.spiders = 6;
  r.canons = 0;

  tw::GameObject& splatter = splatter_template(s);
  tw::GameObject& bullet = bullet_template(s);
  r.totem = &totem_template(s);
  r.spiderGO = &spider_template(s);
  r.canon = &trap_template(s, bullet);

  night::Hud hud = night::build_hud(s);
  build_player(n, hud);
  s.find("Forest")->get_component<renderUniversal>()->Player = n.player;

  Golem& g1 = build_giant(n, "Giant1", map.giant_paths.at(0), splatter);
  Golem& g2 = build_giant(n, "Giant2", map.giant_paths.at(1), splatter);

  tw::GameObject& spawnerGo = s.create_object("DogSpawner");
  auto& spawner = spawnerGo.add_component<DogSpawner>();
  spawner.doggy = &dog_template(s, splatter);
  spawner.cooldown = 90;
  spawner.cooldownVariety = kDogCooldownVariety;
  spawner.spawnDist = kDogSpawnDist;
  spawner.player = n.player;

  tw::GameObject& crowsGo = s.create_object("Crows");
  auto& crows = crowsGo.add_component<CrowGen>();
  crows.crow = &crow_template(s);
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
  auto& overlay = sprite(glitchGo, "glitch", "Overlay", 10);
  overlay.lit = false;
  overlay.color = Color{1, 1, 1, kGlitchAlpha};
  const Vec2 os = overlay.size();
  if (os.x > 0 && os.y > 0) {
    const float k = std::max(2 * kOrthoSize * 16.0f / 9.0f / os.x, 2 * kOrthoSize / os.y) * 1.05f;
    glitchGo.transform().set_local_scale({k, k, 1});
  }
  audio(glitchGo, "glitch_music", true, 0.5f);
  animator(glitchGo, night::glitch_controller());
  auto& gf = glitchGo.add_component<follow>();
  gf.followsCamera = true;
  gf.offsetZ = 10;

  // The eye.
  tw::GameObject& eyeGo = s.create_object("Eye");
  auto& eye = eyeGo.add_component<LookAt>();
  auto& eyeSprite = sprite(eyeGo, "eye_seek", "Overlay", 4);
  eyeSprite.lit = false;
  point_light(eyeGo, 1.4f, 1.0f, Color{0.55f, 0.75f, 1.0f, 1});
  eye.anim = &animator(eyeGo, night::eye_controller());
  audio(eyeGo, "eye_use", false, 0.6f);
  eye.circlingDist = kEyeCircling;
  eye.startPos = n.player;
  eye.found = tw::content::sprite("eye_found");
  eye.nullSprite = tw::content::sprite("eye_blank");
  eye.angleOffset = 0;
  n.controller->arrow = &eye;

  // The sprint button: a world sprite kept in the lower right of the view.
  tw::GameObject& sprintGo = s.create_object("SprintButton");
  auto& button = sprintGo.add_component<KeyHoldButton>();
  auto& bsprite = sprite(sprintGo, "hud_sprint", "Overlay", 20);
  bsprite.lit = false;
  button.img = &bsprite;
  button.idleSpr = tw::content::sprite("hud_sprint");
  button.pressedSpr = tw::content::sprite("hud_sprint_pressed");
  button.camMain = n.camera->get_component<tw::Camera>();
  button.key = tw::Key::LeftShift;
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

// --- the built-in forest -----------------------------------------------------------------------

tw::content::ForestMap fallback_forest() {
  using namespace tw::content;
  ForestMap m;
  m.seed = 0;
  const float half = 40;
  m.bounds = {{-half, -half}, {half, half}};
  auto ring = [](float radius, int count, float phase, const std::string& prefix, std::vector<MapPoint>& out) {
    for (int i = 0; i < count; ++i) {
      const float a = (phase + 360.0f * i / count) * tw::kDeg2Rad;
      out.push_back({prefix + std::to_string(i), {radius * std::cos(a), radius * std::sin(a)}});
    }
  };
  ring(27, 12, 15, "totemMarker", m.markers.totems);
  ring(14, 8, 0, "spiderMarkerIn", m.markers.spiders);
  ring(33, 8, 22, "spiderMarkerOut", m.markers.spiders);
  ring(20, 10, 8, "trapMarker", m.markers.traps);
  ring(6, 6, 30, "nightSpawn.fallback.", m.spawn_points);
  m.clearings.push_back({"centre", {0, 0}, 8});

  for (float r : {17.0f, 31.0f}) {
    GiantPath p;
    for (int i = 0; i < 8; ++i) {
      const float a = 45.0f * i * tw::kDeg2Rad;
      p.waypoints.push_back({r * std::cos(a), r * 0.85f * std::sin(a)});
    }
    p.control_points = tw::BezierPath::through_points(p.waypoints, true).control_points();
    m.giant_paths.push_back(p);
  }

  auto clear_of_points = [&m](Vec2 p, float d) {
    for (const auto* list : {&m.markers.totems, &m.markers.spiders, &m.markers.traps, &m.spawn_points})
      for (const auto& q : *list)
        if (Vec2::distance(p, q.pos) < d) return false;
    return p.length() > 8.5f;
  };
  // A wall of trees round the edge, then a scattered forest inside.
  for (float t = -half + 1; t < half; t += 2.0f)
    for (float inset : {1.2f, 3.4f}) {
      const Vec2 edge[] = {{t, -half + inset}, {t, half - inset}, {-half + inset, t}, {half - inset, t}};
      for (const Vec2& e : edge)
        m.trees.push_back({e, static_cast<int>(hash2(int(e.x * 10), int(e.y * 10), 3) % 2), 0.6f, 1.1f});
    }
  for (int gy = -7; gy <= 7; ++gy)
    for (int gx = -7; gx <= 7; ++gx) {
      const std::uint32_t h = hash2(gx, gy, 0xf07e57u);
      const Vec2 p{gx * 4.6f + float(h % 200) / 100.0f - 1, gy * 4.6f + float((h >> 8) % 200) / 100.0f - 1};
      if (std::fabs(p.x) > half - 5 || std::fabs(p.y) > half - 5 || !clear_of_points(p, 2.6f)) continue;
      if ((h >> 16) % 5 == 0) m.rocks.push_back({p, static_cast<int>((h >> 20) % kRockKinds), 0.45f});
      else
        m.trees.push_back({p, static_cast<int>((h >> 20) % kTreeKinds), 0.45f, 0.9f + float((h >> 24) % 30) / 100.0f});
      const Vec2 bp{p.x + 1.6f, p.y - 1.1f};
      if ((h >> 12) % 3 == 0) m.bushes.push_back({bp, static_cast<int>((h >> 4) % kBushKinds), 1.0f});
    }
  m.lights.push_back({{0, 0}, 7.0f, 0.18f});
  return m;
}

// --- entry points --------------------------------------------------------------------------------

void build_gameplay_scene(tw::Scene& s, const tw::content::ForestMap& map) {
  std::string why;
  if (!usable(map, why)) {
    tw::log_error("Gameplay: the forest map cannot be used (" + why + "); using the small built-in forest");
    build_night(s, fallback_forest());
    return;
  }
  build_night(s, map);
}

void build_gameplay_scene(tw::Scene& s, const std::string& map_path) {
  tw::content::ForestMap map;
  std::string error;
  if (!tw::content::load_forest_map(map_path, map, error)) {
    tw::log_error(error + "; using the small built-in forest");
    build_night(s, fallback_forest());
    return;
  }
  build_gameplay_scene(s, map);
}

void register_gameplay_scene(tw::Engine& engine) {
  engine.register_scene(scene_names::kGameplay,
                        [](tw::Scene& s) { build_gameplay_scene(s, tw::content::default_forest_map_path()); });
}
