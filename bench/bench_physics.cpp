// One physics step of a night forest: 400 static circles (trees) and 60 dynamic bodies
// walking among them by move targets, as the player, dogs and spiders do. Our PhysicsWorld
// step (sync, targets, Box2D step, write-back, contact diff and delivery) against a bare
// Box2D world with the same bodies stepped the same way, in one run; prints both and the
// ratio, then runs the same work as Google Benchmark cases.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics.hpp"

namespace {

using namespace tw;

constexpr int kTreesSide = 20;  // 400 trees
constexpr float kSpacing = 3.0f;
constexpr int kWalkers = 60;
constexpr float kSpeed = 4.0f;
constexpr std::uint64_t kSeed = 0x9e11u;

struct Lcg {
  std::uint64_t s;
  float next() {  // [0, 1)
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>((s >> 40) & 0xFFFFFF) / 16777216.0f;
  }
};

Vec2 tree_at(int i) {
  return {(static_cast<float>(i % kTreesSide) + 0.5f) * kSpacing,
          (static_cast<float>(i / kTreesSide) + 0.5f) * kSpacing};
}
Vec2 walker_start(int i) {
  return {(static_cast<float>(i % 10) + 1.0f) * kSpacing * 2,
          (static_cast<float>(i / 10) + 1.0f) * kSpacing * 2 + 1.5f};
}

// Headings change now and then; the same sequence drives both worlds.
struct Headings {
  Lcg rng{kSeed};
  std::vector<Vec2> dir = std::vector<Vec2>(kWalkers);
  int step = 0;
  void advance() {
    if (step++ % 25 == 0)
      for (Vec2& d : dir) {
        float a = rng.next() * 2 * kPi;
        d = {std::cos(a), std::sin(a)};
      }
  }
};

struct OurForest {
  Engine engine;
  Scene* scene;
  std::vector<Rigidbody2D*> walkers;
  Headings h;
  PhysicsWorld* world;
  OurForest() {
    log_set_echo(false);
    scene = &engine.load_empty("Forest");
    scene->load();
    for (int i = 0; i < kTreesSide * kTreesSide; ++i) {
      GameObject& t = scene->create_object("tree");
      Vec2 p = tree_at(i);
      t.transform().set_position({p.x, p.y, 0});
      t.add_component<CircleCollider2D>().set_radius(0.4f);
    }
    for (int i = 0; i < kWalkers; ++i) {
      GameObject& w = scene->create_object("walker");
      Vec2 p = walker_start(i);
      w.transform().set_position({p.x, p.y, 0});
      walkers.push_back(&w.add_component<Rigidbody2D>());
      w.add_component<CircleCollider2D>().set_radius(0.35f);
      w.add_component<CircleCollider2D>().set_trigger(true);  // a sensing area, as dogs have
    }
    world = &scene->system<PhysicsWorld>();
    world->sync();
  }
  void step() {
    h.advance();
    for (int i = 0; i < kWalkers; ++i)
      walkers[static_cast<std::size_t>(i)]->move_position(walkers[static_cast<std::size_t>(i)]->position() +
                                                          h.dir[static_cast<std::size_t>(i)] *
                                                              (kSpeed * Time::kFixedDelta));
    world->fixed_step(*scene);
  }
};

struct BareForest {
  b2World world{b2Vec2(0, 0)};
  std::vector<b2Body*> walkers;
  Headings h;
  BareForest() {
    for (int i = 0; i < kTreesSide * kTreesSide; ++i) {
      b2BodyDef def;
      Vec2 p = tree_at(i);
      def.position = {p.x, p.y};
      b2Body* b = world.CreateBody(&def);
      b2CircleShape c;
      c.m_radius = 0.4f;
      b->CreateFixture(&c, 0);
    }
    for (int i = 0; i < kWalkers; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.fixedRotation = true;
      Vec2 p = walker_start(i);
      def.position = {p.x, p.y};
      b2Body* b = world.CreateBody(&def);
      b2CircleShape c;
      c.m_radius = 0.35f;
      b->CreateFixture(&c, 1);
      b2FixtureDef s;
      b2CircleShape area;
      area.m_radius = 0.5f;
      s.shape = &area;
      s.isSensor = true;
      b->CreateFixture(&s);
      walkers.push_back(b);
    }
  }
  void step() {
    h.advance();
    for (int i = 0; i < kWalkers; ++i) {
      Vec2 d = h.dir[static_cast<std::size_t>(i)];
      walkers[static_cast<std::size_t>(i)]->SetLinearVelocity({d.x * kSpeed, d.y * kSpeed});
    }
    world.Step(Time::kFixedDelta, 8, 3);
  }
};

template <class F>
double ms_per_step(F& f, int steps) {
  for (int i = 0; i < 50; ++i) f.step();  // warm up
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) f.step();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / steps;
}

void BM_PhysicsWorldStep(benchmark::State& state) {
  OurForest f;
  for (auto _ : state) f.step();
  state.counters["contacts"] = static_cast<double>(physics::stats(*f.scene).contacts_delivered);
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

void BM_BareBox2DStep(benchmark::State& state) {
  BareForest f;
  for (auto _ : state) f.step();
}
BENCHMARK(BM_BareBox2DStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Both worlds live side by side and step in short interleaved runs; the median run of each
  // side is reported, so a busy machine moves both alike.
  constexpr int kSteps = 3000, kRuns = 15;
  OurForest our_forest;
  BareForest bare_forest;
  std::vector<double> our_runs, bare_runs;
  for (int r = 0; r < kRuns; ++r) {
    our_runs.push_back(ms_per_step(our_forest, kSteps / kRuns));
    bare_runs.push_back(ms_per_step(bare_forest, kSteps / kRuns));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double ours = median(our_runs), bare = median(bare_runs);
  std::printf("physics step, 400 static trees + %d walkers, %d steps:\n", kWalkers, kSteps);
  std::printf("  PhysicsWorld  %.4f ms per step\n", ours);
  std::printf("  bare Box2D    %.4f ms per step\n", bare);
  std::printf("  ratio         %.2f (goal 1.2)\n\n", ours / bare);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
