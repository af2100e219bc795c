// The runtime's own cost per frame: 10 000 empty components (update and fixed update), 1 000
// timed sequences waiting, the fixed steps of 1/60 s frames. Beside it, in the same run, a bare
// loop making the same virtual calls: the ratio says how much the runtime adds over the calls
// themselves, which is what our code can change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace {

constexpr int kComponents = 10000;
constexpr int kSequences = 1000;
constexpr double kFrame = 1.0 / 60.0;

class Empty : public tw::Component {
  TW_COMPONENT(Empty)
 public:
  void update() override {}
  void fixed_update() override {}
  tw::Sequence Wait() { co_await tw::wait(1e9f); }
};

struct World {
  tw::Engine engine;
  World(int components, int sequences, int per_object) {
    tw::log_set_echo(false);
    engine.register_scene("Bench", [=](tw::Scene& s) {
      std::vector<Empty*> made;
      for (int i = 0; i < components; i += per_object) {
        auto& go = s.create_object("o");
        for (int k = 0; k < per_object && i + k < components; ++k) made.push_back(&go.add_component<Empty>());
      }
      for (int i = 0; i < sequences && !made.empty(); ++i)
        made[static_cast<std::size_t>(i) % made.size()]->start_sequence(
            made[static_cast<std::size_t>(i) % made.size()]->Wait());
    });
    engine.load_now("Bench");
    engine.run_frames(3, kFrame);  // starts done
  }
};

void run_frames(benchmark::State& state, World& w) {
  for (auto _ : state) w.engine.frame(kFrame);
}

// The full case: one component per object.
void BM_Frame_10kComponents_1kSequences(benchmark::State& state) {
  World w(kComponents, kSequences, 1);
  run_frames(state, w);
}
BENCHMARK(BM_Frame_10kComponents_1kSequences)->Unit(benchmark::kMicrosecond);

// The same components on 1 000 objects (ten each): the cost that is per object, not per call.
void BM_Frame_10kComponents_On1kObjects_1kSequences(benchmark::State& state) {
  World w(kComponents, kSequences, 10);
  run_frames(state, w);
}
BENCHMARK(BM_Frame_10kComponents_On1kObjects_1kSequences)->Unit(benchmark::kMicrosecond);

void BM_Frame_10kComponents_NoSequences(benchmark::State& state) {
  World w(kComponents, 0, 1);
  run_frames(state, w);
}
BENCHMARK(BM_Frame_10kComponents_NoSequences)->Unit(benchmark::kMicrosecond);

void BM_Frame_1kSequencesOnly(benchmark::State& state) {
  World w(kSequences, kSequences, 1);
  run_frames(state, w);
}
BENCHMARK(BM_Frame_1kSequencesOnly)->Unit(benchmark::kMicrosecond);

// The floor: the same virtual calls a frame makes (10 000 updates and, at 60 frames and 50
// steps per second, 5/6 of a fixed step each), with nothing around them.
struct Bare {
  tw::Engine engine;
  std::vector<tw::Component*> comps;
  int frame = 0;
  Bare() {
    tw::log_set_echo(false);
    tw::Scene& s = engine.load_empty("Bare");
    for (int i = 0; i < kComponents; ++i) comps.push_back(&s.create_object("o").add_component<Empty>());
  }
  void step() {
    bool fixed = (frame++ % 6) != 5;
    for (tw::Component* c : comps) {
      if (fixed) c->fixed_update();
      c->update();
    }
    benchmark::ClobberMemory();
  }
};

void BM_Baseline_BareVirtualCalls(benchmark::State& state) {
  Bare b;
  for (auto _ : state) b.step();
}
BENCHMARK(BM_Baseline_BareVirtualCalls)->Unit(benchmark::kMicrosecond);

template <class F>
double ms_per_frame(F&& step, int frames) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// The headline figure and its ratio to the bare calls: short runs of each, interleaved, and
// the median of each side, so a busy machine moves both alike.
void print_summary() {
  constexpr int kReps = 15, kFrames = 200;
  World w(kComponents, kSequences, 1);
  Bare b;
  std::vector<double> runtime, bare;
  for (int r = 0; r < kReps; ++r) {
    runtime.push_back(ms_per_frame([&] { w.engine.frame(kFrame); }, kFrames));
    bare.push_back(ms_per_frame([&] { b.step(); }, kFrames));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double rt = median(runtime), bc = median(bare);
  std::printf(
      "runtime frame, %d components, %d waiting sequences: %.3f ms (goal 0.5 ms); bare calls %.3f ms; "
      "ratio %.2f (goal 1.5)\n",
      kComponents, kSequences, rt, bc, rt / bc);
}

}  // namespace

int main(int argc, char** argv) {
  print_summary();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
