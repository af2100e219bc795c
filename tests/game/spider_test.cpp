// The spider on a small scene: asleep until the player enters its circle, then crawling at the
// player until the next touch ends it.
#include "world/spider.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/render_components.hpp"

namespace {

constexpr double kStep = 0.02;  // one frame per fixed step

struct Spider : ::testing::Test {
  tw::Engine engine;
  tw::Scene* s = nullptr;
  tw::GameObject* player = nullptr;
  tw::GameObject* go = nullptr;
  tw::GameObject* picture = nullptr;
  spider* sp = nullptr;
  tw::Ref<tw::GameObject> ref;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    s = &engine.load_empty("SpiderTest");
    player = &s->create_object("Player");
    player->tag = "Player";
    player->transform().set_position({10, 0});
    player->add_component<tw::Rigidbody2D>();
    player->add_component<tw::CircleCollider2D>().set_radius(0.4f);

    go = &s->create_object("spider0");
    ref = go;
    auto& body = go->add_component<tw::Rigidbody2D>();
    body.body_type = tw::BodyType::Kinematic;
    auto& area = go->add_component<tw::CircleCollider2D>();
    area.set_radius(3);
    area.set_trigger(true);
    go->add_component<tw::BoxCollider2D>().set_trigger(true);  // the body, 1 x 1
    auto& audio = go->add_component<tw::AudioSource>();
    audio.clip = tw::AudioClip::from_mono("spider", 8000, std::vector<float>(8000 * 4, 0.0f));
    auto& anim = go->add_component<tw::Animator>();
    auto c = std::make_shared<tw::AnimatorController>();
    c->params = {{"awake", tw::AnimParamType::Bool}};
    c->states = {tw::AnimState{}};
    anim.controller = c;
    picture = &s->create_object("spiderPNG", go);
    picture->set_active(false);
    sp = &go->add_component<spider>();
    sp->rb = &body;
    sp->speed = 2;
    sp->spriteR = &go->add_component<tw::SpriteRenderer>();
    sp->audioS = &audio;
    sp->spiderPNG = picture;
    sp->anim = &anim;
  }
  void begin() {
    s->load();
    engine.frame(kStep);
  }
  void step(int n = 1) { engine.run_frames(n, kStep); }
  void put_player(tw::Vec2 p) { player->get_component<tw::Rigidbody2D>()->set_position(p); }
  bool has_area() const { return go->get_component<tw::CircleCollider2D>() != nullptr; }
  // Contact lines "<other> : spider0 : <game time>"; checks the time part is the clock's.
  int contact_lines(const std::string& other) const {
    int n = 0;
    const std::string head = other + " : spider0 : ";
    for (const auto& l : tw::log_lines()) {
      if (l.text.rfind(head, 0) != 0) continue;
      const double t = std::strtod(l.text.c_str() + head.size(), nullptr);
      EXPECT_GT(t, 0.0) << l.text;
      EXPECT_LE(t, tw::time().time() + 1e-6) << l.text;
      ++n;
    }
    return n;
  }
};

TEST_F(Spider, OthersAreLoggedOnlyThePlayerWakesThenTheNextTouchEndsIt) {
  tw::GameObject& dog = s->create_object("Dog(Clone)");
  dog.tag = "Dog";
  dog.transform().set_position({-10, 0});
  dog.add_component<tw::Rigidbody2D>();
  dog.add_component<tw::CircleCollider2D>().set_radius(0.4f);
  begin();
  EXPECT_EQ(sp->target.get(), player);

  dog.get_component<tw::Rigidbody2D>()->set_position({-2.5f, 0});  // into the circle
  step(2);
  EXPECT_EQ(contact_lines("Dog(Clone)"), 1);
  EXPECT_EQ(sp->enemyState, spider::State::Sleeping);
  EXPECT_TRUE(has_area());
  dog.get_component<tw::Rigidbody2D>()->set_position({-50, 0});

  put_player({2.5f, 0});  // the circle, not the body
  step(2);
  EXPECT_EQ(contact_lines("Player"), 1);
  EXPECT_EQ(sp->enemyState, spider::State::Moving);
  EXPECT_FALSE(has_area()) << "the wake-up circle goes";
  EXPECT_TRUE(sp->anim->get_bool("awake"));
  EXPECT_NEAR(sp->audioS->time(), 1.5f, 1e-3);
  EXPECT_FALSE(picture->active_self());

  // It crawls at the player, mirrored since the player is to its right.
  const float x0 = go->transform().position().x;
  step(5);
  EXPECT_NEAR(go->transform().position().x - x0, 5 * 2 * 0.02f, 1e-3);
  EXPECT_FLOAT_EQ(sp->movementVector.x, 1.0f);
  EXPECT_TRUE(sp->spriteR->flip_x);

  // Until its body reaches the player: sound, picture, and both gone a second later.
  for (int i = 0; i < 100 && !picture->active_self(); ++i) step();
  ASSERT_TRUE(picture->active_self());
  EXPECT_TRUE(sp->audioS->is_playing());
  EXPECT_NEAR(sp->audioS->time(), 1.5f, 0.1f) << "the sound plays on from where the waking put it";
  const double ended = tw::time().time();
  tw::Ref<tw::GameObject> pic = picture;

  // A touch again within that second runs the end again; the removal keeps its first moment.
  put_player({20, 0});
  step(10);
  sp->audioS->stop();
  put_player((go->transform().position() + tw::Vec3{0.6f, 0}).xy());
  step(2);
  EXPECT_TRUE(sp->audioS->is_playing()) << "the end ran again";
  while (ref && tw::time().time() - ended < 2.0) step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(pic);
  EXPECT_NEAR(tw::time().time() - ended, 1.0, kStep + 1e-6);
}

TEST_F(Spider, AFirstTouchOfAreaAndBodyTogetherOnlyWakes) {
  begin();
  put_player({0.3f, 0});  // inside both at once
  step(3);
  EXPECT_EQ(sp->enemyState, spider::State::Moving);
  EXPECT_FALSE(has_area());
  EXPECT_FALSE(picture->active_self());
  EXPECT_FALSE(sp->audioS->is_playing());
  step(60);
  EXPECT_TRUE(ref) << "still there: the player has not touched it again";
}

}  // namespace
