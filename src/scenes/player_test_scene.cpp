// "PlayerTest": a lit clearing with the player and nothing else, for trying the controller by
// hand and for console scripts. A "Rig" stands in for a dog (its Bite operation bites the
// player as a dog would) and shows where the player is; two hidden poem pages wait for
// readPoem1/readPoem2, and three totems' worth of progress light end the night.
#include "scenes/player_test_scene.hpp"

#include <memory>
#include <string>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"

namespace {

// The script's helper: bites the player from where it stands, as a dog does, and shows where
// the player is (scripts compare numbers with a tolerance, positions as plain fields).
class PlayerTestRig : public tw::Component {
  TW_COMPONENT(PlayerTestRig)
 public:
  float power = 4;
  int bites = 0;
  float playerX = 0;
  float playerY = 0;
  void Bite() {
    movement* m = player();
    if (!m) return;
    const tw::Vec3 d = transform().position() - m->transform().position();
    m->GetHit(1, {d.x, d.y}, power);
    ++bites;
  }
  void update() override {
    if (movement* m = player()) {
      playerX = m->transform().position().x;
      playerY = m->transform().position().y;
    }
  }
  void fields(tw::Fields& f) override {
    f.add("power", power);
    f.add("bites", bites);
    f.add("playerX", playerX);
    f.add("playerY", playerY);
    f.op("Bite", [this] { Bite(); });
  }

 private:
  movement* player() const {
    tw::GameObject* p = scene().find("Player");
    return p ? p->get_component<movement>() : nullptr;
  }
};

tw::AnimatorControllerRef player_animation() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = "player";
  using P = tw::AnimParamType;
  c->params = {{"Speed", P::Float}, {"Vertical", P::Float}, {"Horizontal", P::Float}, {"direction", P::Int},
               {"attack", P::Bool}, {"dead", P::Bool},      {"knife", P::Bool}};
  // One walking state per facing, chosen by "direction" (0 north, 1 side, 2 south).
  const char* facings[] = {"north", "side", "south"};
  for (int i = 0; i < 3; ++i) {
    tw::AnimState st;
    st.name = facings[i];
    st.frames = tw::content::frames(std::string("player_") + facings[i] + "_walk");
    st.fps = tw::content::frames_fps(std::string("player_") + facings[i] + "_walk");
    st.loop = true;
    c->states.push_back(st);
    tw::AnimTransition t;
    t.from = "*";
    t.to = facings[i];
    t.conditions = {{"direction", tw::AnimConditionMode::Equals, static_cast<float>(i)}};
    c->transitions.push_back(t);
  }
  // The south state first: the player starts facing the camera.
  std::swap(c->states[0], c->states[2]);
  return c;
}

void build_player_test(tw::Scene& s) {
  tw::GameObject& camGo = s.create_object("Camera2D");
  camGo.transform().set_position({0, 0, -10});
  camGo.add_component<tw::Camera>().orthographic_size = 6;

  tw::GameObject& global = s.create_object("GlobalLight");
  auto& ambient = global.add_component<tw::Light2D>();
  ambient.light_type = tw::LightType::Global;
  ambient.intensity = 0.5f;

  tw::GameObject& player = s.create_object("Player");
  player.tag = "Player";
  auto& body = player.add_component<tw::Rigidbody2D>();
  // No damping: the runtime's move_position is slowed by it, and walking must be exactly speed.
  body.linear_damping = 0;
  player.add_component<tw::CircleCollider2D>().set_radius(0.3f);
  auto& steps = player.add_component<tw::AudioSource>();
  steps.clip = tw::content::clip("footstep_forest");
  steps.loop = true;
  steps.play_on_awake = true;
  auto& animator = player.add_component<tw::Animator>();
  animator.controller = player_animation();
  auto& sprite = player.add_component<tw::SpriteRenderer>();
  sprite.sprite = tw::content::sprite("player_south_walk");
  sprite.sorting_layer = "Default";
  auto& m = player.add_component<movement>();

  tw::GameObject& weapon = s.create_object("axe", &player);
  weapon.tag = "Weapon";
  auto& circle = weapon.add_component<tw::CircleCollider2D>();
  circle.set_trigger(true);
  circle.set_radius(0.6f);

  tw::GameObject& lightGo = s.create_object("deathLight", &player);
  auto& progress = lightGo.add_component<tw::Light2D>();
  progress.point_light_outer_radius = 5;
  progress.intensity = 1;

  tw::GameObject& swing = s.create_template("AttackAnim");
  auto& swingSprite = swing.add_component<tw::SpriteRenderer>();
  swingSprite.sprite = tw::content::sprite("swing_fx");
  swingSprite.sorting_order = 1;

  tw::GameObject& poem1 = s.create_object("poem1");
  tw::GameObject& poem2 = s.create_object("poem2");
  poem1.set_active(false);
  poem2.set_active(false);

  tw::GameObject& rig = s.create_object("Rig");
  rig.transform().set_position({2, 0, 0});
  rig.add_component<PlayerTestRig>();
  rig.add_component<tw::SpriteRenderer>().sprite = tw::content::sprite("dog_run");

  auto blood = std::make_shared<SpriteSheet>();
  blood->sprites.resize(1);
  for (int k = 0; k < 4; ++k) blood->sprites[0].myArray.push_back(tw::content::sprite("blood_" + std::to_string(k)));

  m.audioS = &steps;
  m.deathSound = tw::content::clip("death");
  m.swingSound = tw::content::clip("swing");
  m.axe = &circle;
  m.rb = &body;
  m.anim = &animator;
  m.spriteR = &sprite;
  m.poem1 = &poem1;
  m.poem2 = &poem2;
  m.cam = camGo.get_component<tw::Camera>();
  m.deathLight = &lightGo;
  m.AttackAnim = &swing;
  m.spriteS = blood;
  m.baseSpeed = 3;
  m.speed = 3;
  m.maxLives = 3;
  m.knockbackTime = 0.5f;
  m.minBleedingOffset = 1;
  m.maxBleedingOffset = 4;
  m.attackSpeed = 1;
  m.eyeDuration = 0;
  m.pages2 = 3;
}

}  // namespace

void register_player_test_scene(tw::Engine& engine) {
  engine.register_scene(scene_names::kPlayerTest, build_player_test);
}
