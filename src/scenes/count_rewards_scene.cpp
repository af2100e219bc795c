// "CountRewards", the soul reward screen.
//
//   Main Camera        tw::Camera on a near-black sky
//   GlobalLight        faint ambient: the mist is barely there until the souls light it
//   Mist               dark fog over the whole view, lit by the soul light
//   SoulCounter        SoulCounter, FireworkLauncher
//     SoulLight        the glowing centre (point light at the origin, dark at first)
//     Chorus           the chorus (looping; the counter starts it)
//   Canvas/Balance     the balance, shown in the finale
//   templates: SmallSoul (unlit sprite, collection chime), Firework (spark, burst animation,
//   hiss and bang, fireWork)
#include "scenes/count_rewards_scene.hpp"

#include <memory>
#include <string>
#include <vector>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "progression/fireworks.hpp"
#include "progression/soul_counter.hpp"

namespace {

using tw::Color;

const std::vector<std::string> kSortingLayers = {"background", "Default", "Souls", "Fireworks", "Overlay"};

constexpr float kOrthoSize = 8.0f;  // 16 units tall: the souls' first orbits are on screen
constexpr float kAmbient = 0.2f;
constexpr Color kSoulLightColor{0.75f, 0.9f, 1.0f, 1};
constexpr float kSoulLightRadius = 5.0f;
constexpr unsigned kSoulLightBrightness = 1;
constexpr unsigned kSpawnDistance = 11;  // the ring, 11 to 15 units out, around the first orbit at 13
constexpr float kSoulOrbitSpeed = 2.0f;

tw::AnimatorControllerRef firework_controller() {
  static const tw::AnimatorControllerRef c = [] {
    auto ctl = std::make_shared<tw::AnimatorController>();
    ctl->name = "firework";
    ctl->params.push_back({"explode", tw::AnimParamType::Bool, 0});
    tw::AnimState fly;
    fly.name = "fly";
    fly.frames = tw::content::frames("firework_spark");
    fly.fps = tw::content::frames_fps("firework_spark");
    tw::AnimState burst;
    burst.name = "explode";
    burst.frames = tw::content::frames("firework_burst");
    burst.fps = tw::content::frames_fps("firework_burst");
    burst.loop = false;
    ctl->states = {fly, burst};
    tw::AnimTransition t;
    t.from = "*";
    t.to = "explode";
    t.conditions = {{"explode", tw::AnimConditionMode::If, 0}};
    ctl->transitions.push_back(t);
    return ctl;
  }();
  return c;
}

tw::GameObject& small_soul_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("SmallSoul");
  auto& r = t.add_component<tw::SpriteRenderer>();
  r.sprite = tw::content::sprite("soul_small");
  r.sorting_layer = "Souls";
  r.lit = false;  // souls glow on their own
  auto& a = t.add_component<tw::AudioSource>();
  a.clip = tw::content::clip("soul_collect");
  a.volume = 0.45f;
  return t;
}

tw::GameObject& firework_template(tw::Scene& s) {
  tw::GameObject& t = s.create_template("Firework");
  auto& r = t.add_component<tw::SpriteRenderer>();
  r.sprite = tw::content::sprite("firework_spark");
  r.sorting_layer = "Fireworks";
  r.lit = false;
  auto& anim = t.add_component<tw::Animator>();
  anim.controller = firework_controller();
  auto& a = t.add_component<tw::AudioSource>();
  a.loop = true;
  a.volume = 0.3f;
  auto& fw = t.add_component<fireWork>();
  fw.explosionHeight = 3.0f;
  fw.anim = &anim;
  fw.audioS = &a;
  fw.idleSound = tw::content::clip("firework_hiss");
  fw.explosionSound = tw::content::clip("firework_bang");
  return t;
}

}  // namespace

void build_count_rewards_scene(tw::Scene& s) {
  tw::set_sorting_layers(kSortingLayers);

  tw::GameObject& cam = s.create_object("Main Camera");
  cam.transform().set_position({0, 0, -10});
  auto& camera = cam.add_component<tw::Camera>();
  camera.orthographic_size = kOrthoSize;
  camera.background = Color{0.006f, 0.006f, 0.014f, 1};

  auto& ambient = s.create_object("GlobalLight").add_component<tw::Light2D>();
  ambient.light_type = tw::LightType::Global;
  ambient.intensity = kAmbient;
  ambient.color = Color{0.8f, 0.85f, 1.0f, 1};

  tw::GameObject& mist = s.create_object("Mist");
  auto& mr = mist.add_component<tw::SpriteRenderer>();
  mr.sprite = tw::content::sprite("reward_mist");
  mr.sprite->texture->smooth = true;  // fog, not pixels: stretched three times over
  mr.sorting_layer = "background";
  mist.transform().set_local_scale({3, 3, 1});

  tw::GameObject& counterGo = s.create_object("SoulCounter");
  tw::GameObject& lightGo = s.create_object("SoulLight", &counterGo);
  auto& light = lightGo.add_component<tw::Light2D>();
  light.light_type = tw::LightType::Point;
  light.color = kSoulLightColor;
  light.intensity = 0;  // dark until the first soul arrives
  light.point_light_inner_radius = 0.5f;
  light.point_light_outer_radius = kSoulLightRadius;
  light.falloff_intensity = 0.6f;

  tw::GameObject& chorusGo = s.create_object("Chorus", &counterGo);
  auto& chorus = chorusGo.add_component<tw::AudioSource>();
  chorus.clip = tw::content::clip("soul_chorus");
  chorus.loop = true;
  chorus.volume = 0.6f;
  chorus.bus = tw::AudioBus::Music;

  auto& launcher = counterGo.add_component<FireworkLauncher>();
  launcher.firework = &firework_template(s);
  launcher.spawnX = 0;
  launcher.spawnY = -7.5f;  // just above the bottom edge
  launcher.spawnOffsetX = 9;
  launcher.spawnOffsetY = 0.5f;
  launcher.lifeTime = 1.4f;
  launcher.lifeOffsetTime = 0.3f;
  launcher.spawnOffsetSize = 0.25f;
  launcher.randomizeColor = true;
  launcher.spawnSpeed = 7;
  launcher.spawnOffsetSpeed = 1.5f;

  auto& counter = counterGo.add_component<SoulCounter>();
  counter.brightness = kSoulLightBrightness;
  counter.spawnDistance = kSpawnDistance;
  counter.movementSpeed = kSoulOrbitSpeed;
  counter.smallSoulPrefarb = &small_soul_template(s);
  counter.chorus = &chorus;
  counter.soulLight = &light;

  tw::GameObject& canvasGo = s.create_object("Canvas");
  canvasGo.add_component<tw::Canvas>().sorting_order = 10;
  tw::GameObject& balanceGo = s.create_object("Balance", &canvasGo);
  auto& rect = balanceGo.add_component<tw::RectTransform>();
  rect.anchor_min = {0.2f, 0.12f};
  rect.anchor_max = {0.8f, 0.32f};
  rect.size_delta = {0, 0};
  auto& balance = balanceGo.add_component<tw::Text>();
  balance.font_size = 40;
  balance.color = Color{0.93f, 0.88f, 0.72f, 0};
  balance.line_spacing = 1.1f;
  counter.moneyText = &balance;
}

void register_count_rewards_scene(tw::Engine& engine) {
  engine.register_scene(scene_names::kCountRewards, build_count_rewards_scene);
}
