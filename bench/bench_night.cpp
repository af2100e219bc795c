// The night's figures, each printed beside its goal:
//   - headless simulation speed of night 4 under the autoplayer (game s per wall s; goal >= 100);
//   - one frame's update and physics with 30 dogs alive, median and 99th percentile (goal p99 <= 1 ms);
//   - a drawn night frame at 1280 x 720 with the OpenGL renderer (goal median <= 3.3 ms), beside
//     a bare SDL frame of as many 32 px sprites drawn in the same run; needs a display: run under
//     `xvfb-run -a`; llvmpipe's LP_NUM_THREADS decides the absolute time and is printed;
//   - the same frame with the effects on, with "PFx" 1 and without the effects, by the spawn point
//     and at a puddle, interleaved;
//   - peak memory of a whole night 4 played by the program (ru_maxrss of the child; goal <= 150 MB);
//   - process start to the first night frame: `totemwood --headless --night 1 --frames 1` end to
//     end (goal <= 0.5 s).
// The program is found beside this one (../totemwood from bench/). Build both in Release.
//   - a whole game headless under the autoplayer (`--autoplay` from the menu to the titles and back):
//     its wall time and peak memory;
//   - drawn frames of the menu, the home and the reward screen with its fireworks, each beside a
//     bare SDL frame of as many sprites.
// TW_BENCH_NIGHT_ONLY=program|speed|dogs|render|effects|scenes measures one figure only.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/lib/autoplay.hpp"
#include "bare_frame.hpp"
#include "common/scene_names.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/renderer.hpp"
#include "play/movement.hpp"
#include "scenes/registry.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"
#include "world/golem.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kDogs = 30;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// A night in its own engine with an in-memory store.
struct Night {
  tw::Engine engine;
  tw::Prefs store;
  explicit Night(int night, std::uint64_t seed) {
    tw::log_set_echo(false);
    tw::set_prefs(&store);
    register_all_scenes(engine);
    tw::random().set_seed(seed);
    store.set_int("Level", night);
    engine.load_now(scene_names::kGameplay);
  }
  ~Night() { tw::set_prefs(nullptr); }
  Night(const Night&) = delete;
  Night& operator=(const Night&) = delete;
  movement* player() const {
    tw::GameObject* p = engine.scene() ? engine.scene()->find("Player") : nullptr;
    return p ? p->get_component<movement>() : nullptr;
  }
};

// --- simulation speed ------------------------------------------------------------------------

struct SpeedRun {
  tw::app::AutoplayResult result;
  double wall_s = 0;
};

SpeedRun play_night(int night, std::uint64_t seed) {
  Night n(night, seed);
  tw::app::Autoplayer ap(n.engine, 600, false);
  n.engine.add_service(&ap);
  const auto t0 = Clock::now();
  for (int i = 0; i < 700 * 60 && !ap.finished(); ++i) n.engine.frame(kFrame);
  SpeedRun r;
  r.wall_s = ms_since(t0) / 1000.0;
  n.engine.remove_service(&ap);
  r.result = ap.result();
  return r;
}

void print_speed() {
  double game = 0, wall = 0;
  for (std::uint64_t seed : {1, 2, 3}) {
    SpeedRun r = play_night(4, seed);
    game += r.result.game_s;
    wall += r.wall_s;
    std::printf("  night 4 seed %d: %5.1f game s in %.2f wall s = %6.1f x (%s, %d/%d totems, %d dogs killed)\n",
                static_cast<int>(seed), r.result.game_s, r.wall_s, r.result.game_s / r.wall_s, r.result.result.c_str(),
                r.result.totems, r.result.totems_goal, r.result.dogs_killed);
  }
  std::printf("simulation speed, night 4 under the autoplayer: %.1f game s per wall s (goal >= 100)\n\n", game / wall);
}

// --- a frame with 30 dogs ----------------------------------------------------------------------

// Night 1 with the giants' cones off and the player kept alive, so the dogs go on hunting and
// biting; dogs that the game removes (stuck, killed) are replaced between frames.
struct DogNight {
  Night n{1, 7};
  tw::GameObject* spawner = nullptr;
  DogSpawner* ds = nullptr;
  tw::GameObject* player = nullptr;
  std::uint32_t rng = 99;
  DogNight() {
    n.engine.run_frames(5, kFrame);
    tw::Scene& s = *n.engine.scene();
    spawner = s.find("DogSpawner");
    ds = spawner ? spawner->get_component<DogSpawner>() : nullptr;
    player = s.find("Player");
    for (Golem* g : s.find_objects_of_type<Golem>(true))
      if (g->detectionCollider) g->detectionCollider->set_enabled(false);
    if (ds) ds->cooldown = 1000000;  // only ours
    top_up();
    n.engine.run_frames(60, kFrame);
  }
  int alive() const {
    int k = 0;
    for (tw::GameObject* c : spawner->children())
      if (auto* d = c->get_component<Dog>(); d && !c->destroying() && d->enemyS != Dog::enemyState::death) ++k;
    return k;
  }
  void top_up() {
    if (!ds || !ds->doggy || !player) return;
    if (movement* m = n.player()) m->SetLives(1000);
    const tw::Vec2 p = player->transform().position().xy();
    for (int k = alive(); k < kDogs; ++k) {
      // Where the spawner puts them: beside the player, a view's width away, spread up and down.
      rng = rng * 1664525u + 1013904223u;
      const float side = (rng >> 20) & 1 ? 1.0f : -1.0f;
      const float dy = static_cast<float>(static_cast<int>((rng >> 8) % 11) - 5);
      const float dx = side * static_cast<float>(ds->spawnDist > 0 ? ds->spawnDist : 14);
      tw::GameObject& dog =
          n.engine.scene()->instantiate(*ds->doggy, tw::Vec3(p.x + dx, p.y + dy, 0), tw::Vec3{}, spawner);
      if (auto* d = dog.get_component<Dog>()) d->SetPlayer(player);
    }
  }
};

void print_dog_frames() {
  DogNight dn;
  if (!dn.ds) {
    std::printf("frame with %d dogs: not measured (no DogSpawner in \"Gameplay\")\n\n", kDogs);
    return;
  }
  std::vector<double> ms;
  int min_alive = kDogs;
  for (int i = 0; i < 3000; ++i) {
    dn.top_up();
    min_alive = std::min(min_alive, dn.alive());
    const auto t0 = Clock::now();
    dn.n.engine.frame(kFrame);
    ms.push_back(ms_since(t0));
  }
  std::printf(
      "frame with %d dogs alive (update + physics + sequences, headless, %zu frames, at least %d alive): "
      "median %.3f ms, p99 %.3f ms (goal p99 <= 1 ms)\n\n",
      kDogs, ms.size(), min_alive, percentile(ms, 0.5), percentile(ms, 0.99));
}

void BM_NightFrame_30Dogs(benchmark::State& state) {
  DogNight dn;
  for (auto _ : state) {
    dn.top_up();
    dn.n.engine.frame(kFrame);
  }
}
BENCHMARK(BM_NightFrame_30Dogs)->Unit(benchmark::kMicrosecond);

void BM_Night4Frame_Autoplay(benchmark::State& state) {
  Night n(4, 1);
  tw::app::Autoplayer ap(n.engine, 1e9, false);
  n.engine.add_service(&ap);
  for (auto _ : state) {
    if (n.engine.scene_name() != scene_names::kGameplay) {
      state.SkipWithError("the night ended");
      break;
    }
    n.engine.frame(kFrame);
  }
  n.engine.remove_service(&ap);
}
BENCHMARK(BM_Night4Frame_Autoplay)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// --- a drawn frame -----------------------------------------------------------------------------

// The same number of 32 px sprites drawn by plain SDL calls into a window of its own; with
// lights, lit as the night is: a light map at 1/divisor of the window cleared to the ambient
// colour, one additive soft sprite per light, multiplied over the frame.
double bare_sdl_frame_ms(int sprites, int frames, int lights = 0, int divisor = 1, bool ground = false) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
  int index = -1;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == "opengl") index = i;
  }
  SDL_Renderer* ren = win && index >= 0 ? SDL_CreateRenderer(win, index, 0) : nullptr;
  if (!ren) {
    if (win) SDL_DestroyWindow(win);
    return -1;
  }
  std::vector<std::uint8_t> px(32 * 32 * 4, 200);
  SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 32, 32);
  SDL_UpdateTexture(tex, nullptr, px.data(), 32 * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  constexpr int kGlow = 64;
  std::vector<std::uint8_t> glow_px(kGlow * kGlow * 4, 255);
  for (int y = 0; y < kGlow; ++y)
    for (int x = 0; x < kGlow; ++x) {
      const float dx = (x + 0.5f) / kGlow * 2 - 1, dy = (y + 0.5f) / kGlow * 2 - 1;
      const float v = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      for (int c = 0; c < 3; ++c) glow_px[(y * kGlow + x) * 4 + c] = static_cast<std::uint8_t>(v * v * 255);
    }
  SDL_Texture* glow = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kGlow, kGlow);
  SDL_UpdateTexture(glow, nullptr, glow_px.data(), kGlow * 4);
  SDL_SetTextureBlendMode(glow, SDL_BLENDMODE_ADD);
  // The night's ground is one big textured sprite over the whole window, drawn first.
  constexpr int kGround = 512;
  std::vector<std::uint8_t> ground_px(kGround * kGround * 4, 255);
  for (std::size_t i = 0; i < ground_px.size(); i += 4) {
    ground_px[i] = static_cast<std::uint8_t>(40 + ((i * 2654435761u) >> 27) % 32);
    ground_px[i + 1] = static_cast<std::uint8_t>(60 + ((i * 40503u) >> 11) % 32);
    ground_px[i + 2] = 30;
  }
  SDL_Texture* ground_tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kGround, kGround);
  SDL_UpdateTexture(ground_tex, nullptr, ground_px.data(), kGround * 4);
  SDL_SetTextureBlendMode(ground_tex, SDL_BLENDMODE_BLEND);
  const int lw = 1280 / std::max(1, divisor), lh = 720 / std::max(1, divisor);
  SDL_Texture* lmap =
      lights > 0 ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, lw, lh) : nullptr;
  if (lmap) {
    SDL_SetTextureBlendMode(lmap, SDL_BLENDMODE_MOD);
    SDL_SetTextureScaleMode(lmap, SDL_ScaleModeLinear);
  }
  std::vector<double> ms;
  std::uint32_t r = 5;
  for (int f = 0; f < frames; ++f) {
    const auto t0 = Clock::now();
    if (lmap) {
      // The light map first, so the frame's own pass is not split.
      SDL_SetRenderTarget(ren, lmap);
      SDL_SetRenderDrawColor(ren, 30, 30, 45, 255);
      SDL_RenderClear(ren);
      for (int i = 0; i < lights; ++i) {
        const float size = lh * 0.6f;
        SDL_FRect dst{lw * (0.2f + 0.3f * i) - size / 2, lh * 0.5f - size / 2, size, size};
        SDL_RenderCopyF(ren, glow, nullptr, &dst);
      }
      SDL_SetRenderTarget(ren, nullptr);
    }
    SDL_SetRenderDrawColor(ren, 5, 5, 10, 255);
    SDL_RenderClear(ren);
    if (ground) SDL_RenderCopy(ren, ground_tex, nullptr, nullptr);
    for (int i = ground ? 1 : 0; i < sprites; ++i) {
      r = r * 1664525u + 1013904223u;
      SDL_FRect dst{static_cast<float>(r % 1280), static_cast<float>((r >> 11) % 720), 32, 32};
      SDL_RenderCopyF(ren, tex, nullptr, &dst);
    }
    if (lmap) SDL_RenderCopy(ren, lmap, nullptr, nullptr);
    SDL_RenderPresent(ren);
    ms.push_back(ms_since(t0));
  }
  if (lmap) SDL_DestroyTexture(lmap);
  SDL_DestroyTexture(glow);
  SDL_DestroyTexture(ground_tex);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  return percentile(ms, 0.5);
}

struct DrawFigures {
  bool ok = false;
  double median = 0, p99 = 0;
  tw::RenderStats stats;
  std::string driver;
};

// Night 1, eight seconds in, drawn 300 times. light_map_divisor 0 keeps the renderer's own
// choice; post_off stores the option that switches the post-processing off, as a player would.
DrawFigures measure_draw(int light_map_divisor, bool post_off) {
  DrawFigures out;
  tw::RendererDef def;
  def.window = true;
  def.driver = "opengl";
  if (light_map_divisor > 0) def.light_map_divisor = light_map_divisor;
  std::unique_ptr<tw::Renderer> r = tw::Renderer::create(def);
  if (!r) return out;
  r->set_window_size(1280, 720);
  tw::Engine engine;
  tw::Prefs store;
  tw::log_set_echo(false);
  tw::set_prefs(&store);
  register_all_scenes(engine);
  tw::random().set_seed(1);
  store.set_int("Level", 1);
  if (post_off) store.set_int("PFx", 1);
  engine.load_now(scene_names::kGameplay);
  engine.run_frames(8 * 60, kFrame);  // into the night: the scene fade is over
  std::vector<double> ms;
  for (int f = 0; f < 300; ++f) {
    engine.frame(kFrame);
    const auto t0 = Clock::now();
    r->draw(engine.scene());
    ms.push_back(ms_since(t0));
  }
  out.ok = true;
  out.median = percentile(ms, 0.5);
  out.p99 = percentile(ms, 0.99);
  out.stats = r->stats();
  out.driver = r->driver_name();
  r.reset();
  tw::set_prefs(nullptr);
  return out;
}

// One screen drawn by the renderer in a window of its own, its engine stepped a frame before each draw.
struct DrawnScreen {
  tw::Engine engine;
  tw::Prefs store;
  std::unique_ptr<tw::Renderer> r;
  DrawnScreen(const char* scene, int level, int dogs, double seconds) {
    tw::RendererDef def;
    def.window = true;
    def.driver = "opengl";
    r = tw::Renderer::create(def);
    if (!r) return;
    r->set_window_size(1280, 720);
    tw::log_set_echo(false);
    tw::set_prefs(&store);
    register_all_scenes(engine);
    tw::random().set_seed(1);
    if (level > 0) store.set_int("Level", level);
    if (dogs > 0) store.set_int("DogsKilled", dogs);
    engine.load_now(scene);
    engine.run_frames(static_cast<int>(seconds * 60), kFrame);
  }
  ~DrawnScreen() {
    r.reset();
    tw::set_prefs(nullptr);
  }
  DrawnScreen(const DrawnScreen&) = delete;
  DrawnScreen& operator=(const DrawnScreen&) = delete;
  double frame() {
    engine.frame(kFrame);
    const auto t0 = Clock::now();
    r->draw(engine.scene());
    return ms_since(t0);
  }
  void raise() { bench::BareFrame::raise_window(bench::BareFrame::window_titled(tw::RendererDef{}.title.c_str())); }
  // The next frame's draw calls.
  std::vector<tw::gfx::DrawRecord> record() {
    r->set_recording(true);
    frame();
    std::vector<tw::gfx::DrawRecord> rec = r->recorded();
    r->set_recording(false);
    return rec;
  }
  // TW_BENCH_NIGHT_SHOTS=DIR: the frame after the warm-up as DIR/w_NAME.png, to compare the renderer
  // before and after a change (the engine is stepped, so it is the same picture every run).
  void shot(const char* name) {
    const char* dir = std::getenv("TW_BENCH_NIGHT_SHOTS");
    if (dir && *dir) r->save_screenshot(std::string(dir) + "/w_" + name + ".png");
  }
};

std::string passes_text(const tw::gfx::FrameCounts& p) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%d draw calls, %d target switches, %d clears, %d full-screen", p.draws,
                p.target_switches, p.clears, p.full_screen);
  return buf;
}

const char* threads_text() {
  const char* lp = std::getenv("LP_NUM_THREADS");
  return lp ? lp : "unset";
}

// The screen beside bare SDL drawing its recorded frame, interleaved round by round.
void print_screen_against_bare(const char* label, DrawnScreen& sc, const char* shot_name) {
  for (int i = 0; i < 30; ++i) sc.frame();
  sc.shot(shot_name);
  const std::vector<tw::gfx::DrawRecord> rec = sc.record();
  const tw::RenderStats st = sc.r->stats();
  bench::BareFrame bare(rec, tw::RendererDef{}.light_map_divisor, false);
  if (!bare.ok()) {
    std::printf("drawn %s: bare SDL not measured (no OpenGL render driver)\n", label);
    return;
  }
  constexpr int kRounds = 30, kFrames = 10;
  std::vector<double> ours, peer;
  for (int round = 0; round < kRounds; ++round) {
    sc.raise();
    for (int f = 0; f < kFrames; ++f) ours.push_back(sc.frame());
    bare.raise();
    for (int f = 0; f < kFrames; ++f) peer.push_back(bare.draw());
  }
  std::printf(
      "drawn %s 1280x720 (%s, LP_NUM_THREADS=%s): median %.2f ms, p99 %.2f ms; %d sprites, %d lights, %d UI "
      "elements; %s\n"
      "  bare SDL drawing its recorded frame (%zu calls, %d full-screen layers), interleaved: median %.2f ms; "
      "%s / bare %.2f (goal 1.1)\n",
      label, sc.r->driver_name().c_str(), threads_text(), percentile(ours, 0.5), percentile(ours, 0.99),
      st.sprites_drawn, st.lights_drawn, st.ui_elements, passes_text(st.passes).c_str(), rec.size(),
      bare.full_screen_layers(), percentile(peer, 0.5), label, percentile(ours, 0.5) / percentile(peer, 0.5));
}

void print_scenes() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::printf("drawn screens: not measured (no display: %s; run under xvfb-run -a)\n\n", SDL_GetError());
    return;
  }
  struct Screen {
    const char* label;
    const char* shot;
    const char* scene;
    int level, dogs;
    double seconds;
  };
  const Screen screens[] = {{"menu", "menu", scene_names::kMenu, 2, 0, 1.5},
                            {"home at night", "home", scene_names::kBedRoom, 2, 0, 3},
                            {"reward screen, fireworks", "reward", scene_names::kCountRewards, 2, 7, 10}};
  for (const Screen& s : screens) {
    DrawnScreen sc(s.scene, s.level, s.dogs, s.seconds);
    if (!sc.r) {
      std::printf("drawn %s: not measured (no OpenGL renderer)\n", s.label);
      continue;
    }
    print_screen_against_bare(s.label, sc, s.shot);
  }
  std::printf("\n");
}

void print_render() {
  std::printf("LP_NUM_THREADS=%s (hardware threads: %u)\n", threads_text(), std::thread::hardware_concurrency());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::printf("drawn night frame: not measured (no display: %s; run under xvfb-run -a)\n\n", SDL_GetError());
    return;
  }
  const int usual = tw::RendererDef{}.light_map_divisor;
  std::vector<double> ours, plain, strict, old_lit, old_ground, godot_same, godot_peer, godot_peer_ground;
  tw::RenderStats st;
  std::vector<tw::gfx::DrawRecord> rec;
  int full_layers = 0;
  {
    // Night 1, eight seconds in (the fade is over), beside its peers round by round: bare SDL
    // drawing this frame's recorded calls; the older bare frame of as many 32 px sprites, lit,
    // with and without a ground; Godot 3 drawing the same layout, and its own peer picture.
    DrawnScreen night(scene_names::kGameplay, 1, 0, 8);
    if (!night.r) {
      std::printf("drawn night frame: not measured (no OpenGL renderer)\n\n");
      return;
    }
    for (int i = 0; i < 30; ++i) night.frame();
    night.shot("night");
    rec = night.record();
    st = night.r->stats();
    bench::BareFrame bare_plain(rec, usual, false), bare_strict(rec, usual, true);
    full_layers = bare_plain.full_screen_layers();
    const std::string layout = "/tmp/bench_night_layout_" + std::to_string(getpid()) + ".txt";
    const bool have_layout = bench::write_godot_layout(rec, layout);
    // Short turns, so that a change in the machine's load falls on every side alike.
    constexpr int kRounds = 5, kFrames = 100, kTurn = 10;
    for (int round = 0; round < kRounds; ++round) {
      for (int turn = 0; turn < kFrames / kTurn; ++turn) {
        night.raise();
        for (int f = 0; f < kTurn; ++f) ours.push_back(night.frame());
        bare_plain.raise();
        for (int f = 0; f < kTurn && bare_plain.ok(); ++f) plain.push_back(bare_plain.draw());
        bare_strict.raise();
        for (int f = 0; f < kTurn && bare_strict.ok(); ++f) strict.push_back(bare_strict.draw());
      }
      old_lit.push_back(bare_sdl_frame_ms(st.sprites_drawn, kFrames, st.lights_drawn, usual));
      old_ground.push_back(bare_sdl_frame_ms(st.sprites_drawn, kFrames, st.lights_drawn, usual, true));
      const double g1 = have_layout ? bench::run_godot({"--layout=" + layout}, kFrames) : -1;
      if (g1 > 0) godot_same.push_back(g1);
      const double g2 = bench::run_godot({"--sprites=36", "--lights=3"}, kFrames);
      if (g2 > 0) godot_peer.push_back(g2);
      const double g3 = bench::run_godot({"--sprites=36", "--lights=3", "--ground=1"}, kFrames);
      if (g3 > 0) godot_peer_ground.push_back(g3);
    }
    std::remove(layout.c_str());
  }
  const double m = percentile(ours, 0.5);
  std::printf(
      "drawn night frame 1280x720 (opengl, light map 1/%d, LP_NUM_THREADS=%s): median %.2f ms, p99 %.2f ms (goal "
      "median <= 3.3 ms); %d sprites, %d culled, %d lights, %d UI elements, post %s; %s\n",
      usual, threads_text(), m, percentile(ours, 0.99), st.sprites_drawn, st.sprites_culled, st.lights_drawn,
      st.ui_elements, st.post ? "on" : "off", passes_text(st.passes).c_str());
  if (!plain.empty()) {
    std::printf(
        "  bare SDL drawing the same frame's %zu recorded calls (%d full-screen layers, every sprite alpha-blended), "
        "interleaved: median %.2f ms; night / bare %.2f (goal 1.1)\n",
        rec.size(), full_layers, percentile(plain, 0.5), m / percentile(plain, 0.5));
    std::printf("  the same with each call's own blend mode: median %.2f ms; night / bare %.2f\n",
                percentile(strict, 0.5), m / percentile(strict, 0.5));
    std::printf(
        "  bare SDL, %d sprites of 32 px lit by %d lights (light map 1/%d, one multiply): median %.2f ms (night / it "
        "%.2f); the same with a ground over the window: %.2f ms (%.2f)\n",
        st.sprites_drawn, st.lights_drawn, usual, percentile(old_lit, 0.5), m / percentile(old_lit, 0.5),
        percentile(old_ground, 0.5), m / percentile(old_ground, 0.5));
  } else {
    std::printf("  bare SDL: not measured (no OpenGL render driver)\n");
  }
  if (godot_same.empty() && godot_peer.empty()) {
    std::printf("  Godot 3: not measured (no godot3; apt-get install godot3, or TW_GODOT=path)\n\n");
  } else {
    auto ratio = [&](const std::vector<double>& g) { return g.empty() ? 0.0 : m / percentile(g, 0.5); };
    std::printf(
        "  Godot 3 GLES3 (bench/peers/godot3, %zu runs interleaved): the same layout (sprites at the same places "
        "and sizes, %d Light2D, CanvasModulate, the unlit ones on a CanvasLayer): median %.2f ms, night / Godot "
        "%.2f (goal < 1)\n"
        "    the peer's own picture (36 sprites of 32 px, 3 Light2D): %.2f ms (night / it %.2f); with a full-window "
        "ground sprite: %.2f ms (%.2f)\n\n",
        godot_same.size(), st.lights_drawn, godot_same.empty() ? 0.0 : percentile(godot_same, 0.5), ratio(godot_same),
        godot_peer.empty() ? 0.0 : percentile(godot_peer, 0.5), ratio(godot_peer),
        godot_peer_ground.empty() ? 0.0 : percentile(godot_peer_ground, 0.5), ratio(godot_peer_ground));
  }
  const DrawFigures no_post = measure_draw(0, true);
  const int other = usual == 2 ? 4 : 2;
  const DrawFigures changed = measure_draw(other, false);
  std::printf("  the night with the post-processing switched off (option PFx): median %.2f ms, p99 %.2f ms\n",
              no_post.median, no_post.p99);
  std::printf(
      "  the night with the light map at 1/%d of the logical size instead of 1/%d: median %.2f ms, p99 %.2f ms\n\n",
      other, usual, changed.median, changed.p99);
}

// --- the night's effects: shadows, puddle reflections, the PFx option -----------------------------

enum class Fx { On, PFxOne, Stripped };

// Takes the night's effects away again (the puddles, every shadow, the options panel and counter),
// leaving the frame as it was drawn before they came.
void strip_effects(tw::Scene& s) {
  std::vector<tw::GameObject*> doomed;
  s.visit_objects([&](tw::GameObject& g) {
    const std::string& n = g.name;
    if (n == "Puddle" || n == "shadow" || n == "OptionsButton" || n == "OptionsPanel" || n == "FpsCounter" ||
        n == "OptionsManager" || n == "GraphicsEffects")
      doomed.push_back(&g);
  });
  for (tw::GameObject* g : doomed) s.destroy_now(*g);
}

// Night 1 (seed 1) drawn for `frames` frames, eight seconds in, by the spawn point or standing at
// the top edge of the first puddle (its reflection camera filming the player).
std::vector<double> draw_with_effects(tw::Renderer& r, Fx fx, bool at_puddle, int frames) {
  tw::Engine engine;
  tw::Prefs store;
  tw::set_prefs(&store);
  register_all_scenes(engine);
  tw::random().set_seed(1);
  store.set_int("Level", 1);
  if (fx == Fx::PFxOne) store.set_int("PFx", 1);
  engine.load_now(scene_names::kGameplay);
  tw::Scene& s = *engine.scene();
  // The first puddle's place, kept for the night without the effects too.
  tw::Vec3 at;
  bool found = false;
  s.visit_objects([&](tw::GameObject& g) {
    if (!found && g.name == "Puddle") {
      at = g.transform().position();
      found = true;
    }
  });
  if (fx == Fx::Stripped) strip_effects(s);
  engine.run_frames(2 * 60, kFrame);
  if (at_puddle) {
    if (tw::GameObject* player = s.find("Player")) {
      const tw::Vec2 p{at.x, at.y + 1.3f};
      player->transform().set_position({p.x, p.y, player->transform().position().z});
      if (auto* body = player->get_component<tw::Rigidbody2D>()) body->set_position(p);
    }
  }
  engine.run_frames(6 * 60, kFrame);  // the fade is over, the camera has caught up
  std::vector<double> ms;
  for (int f = 0; f < frames; ++f) {
    engine.frame(kFrame);
    const auto t0 = Clock::now();
    r.draw(engine.scene());
    ms.push_back(ms_since(t0));
  }
  tw::set_prefs(nullptr);
  return ms;
}

void print_effects() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::printf("night effects: not measured (no display: %s; run under xvfb-run -a)\n\n", SDL_GetError());
    return;
  }
  tw::RendererDef def;
  def.window = true;
  def.driver = "opengl";
  std::unique_ptr<tw::Renderer> r = tw::Renderer::create(def);
  if (!r) {
    std::printf("night effects: not measured (no OpenGL renderer)\n\n");
    return;
  }
  r->set_window_size(1280, 720);
  tw::log_set_echo(false);
  const char* lp = std::getenv("LP_NUM_THREADS");
  // Interleaved, round by round, so the machine's load falls on every variant alike.
  constexpr int kRounds = 6, kFrames = 100;
  const Fx kinds[] = {Fx::On, Fx::PFxOne, Fx::Stripped};
  const char* names[] = {"effects on", "PFx 1", "without the effects"};
  std::vector<double> ms[2][3];
  for (int round = 0; round < kRounds; ++round)
    for (int place = 0; place < 2; ++place)
      for (int k = 0; k < 3; ++k) {
        std::vector<double> got = draw_with_effects(*r, kinds[k], place == 1, kFrames);
        ms[place][k].insert(ms[place][k].end(), got.begin(), got.end());
      }
  std::printf(
      "night effects, drawn night 1 frame 1280x720 (%s, LP_NUM_THREADS=%s), %d rounds of %d frames interleaved:\n",
      r->driver_name().c_str(), lp ? lp : "unset", kRounds, kFrames);
  for (int place = 0; place < 2; ++place) {
    std::printf("  %s:", place == 0 ? "by the spawn point" : "at a puddle      ");
    for (int k = 0; k < 3; ++k)
      std::printf("  %s median %.2f ms (p99 %.2f)%s", names[k], percentile(ms[place][k], 0.5),
                  percentile(ms[place][k], 0.99), k < 2 ? "," : "");
    std::printf("\n");
  }
  std::printf(
      "  (\"without the effects\": the same night with the puddles, shadows, options panel and counter taken "
      "away, as drawn before them)\n\n");
}

// --- the program itself --------------------------------------------------------------------------

std::string program_path() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "totemwood";
  std::string self(buf, static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
  return dir + "/../totemwood";
}

// Runs the program with args, quietly; returns wall ms and the child's peak resident set (KB).
bool run_program(const std::vector<std::string>& args, double& wall_ms, long& maxrss_kb) {
  const std::string prog = program_path();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(prog.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // or the child's copy of the buffer is written twice
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(126);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return false;
  wall_ms = ms_since(t0);
  maxrss_kb = ru.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void print_program() {
  const std::string prefs = "/tmp/bench_night_prefs_" + std::to_string(getpid()) + ".json";
  // Beside it, interleaved run by run: the same program asked only for its version, which
  // loads the same libraries and exits (a bare process start).
  std::vector<double> start_ms, bare_ms;
  long rss = 0, bare_rss = 0;
  bool ok = true;
  for (int i = 0; i < 7; ++i) {
    double ms = 0;
    ok = run_program({"--headless", "--prefs", prefs, "--night", "1", "--frames", "1"}, ms, rss) && ok;
    start_ms.push_back(ms);
    ok = run_program({"--version"}, ms, bare_rss) && ok;
    bare_ms.push_back(ms);
  }
  if (!ok) {
    std::printf("program start: not measured (%s did not run; build the totemwood target)\n\n", program_path().c_str());
    std::remove(prefs.c_str());
    return;
  }
  std::printf(
      "process start to the first night frame (totemwood --headless --night 1 --frames 1, 7 runs): median "
      "%.0f ms, worst %.0f ms (goal <= 500 ms); its peak memory %.1f MB\n",
      percentile(start_ms, 0.5), percentile(start_ms, 1.0), static_cast<double>(rss) / 1024.0);
  std::printf("  bare process start (totemwood --version), same runs: median %.0f ms; start / bare %.1f (goal 3)\n",
              percentile(bare_ms, 0.5), percentile(start_ms, 0.5) / percentile(bare_ms, 0.5));
  double ms = 0;
  long peak = 0;
  run_program({"--headless", "--prefs", prefs, "--night", "4", "--seed", "1", "--autoplay"}, ms, peak);
  std::printf("peak memory of a whole night 4 under the autoplayer (ru_maxrss): %.1f MB in %.1f s (goal <= 150 MB)\n",
              static_cast<double>(peak) / 1024.0, ms / 1000.0);
  // A whole game from a fresh store: the menu's new game to the titles and the menu again.
  std::remove(prefs.c_str());
  ms = 0;
  peak = 0;
  const bool whole = run_program({"--headless", "--prefs", prefs, "--seed", "1", "--autoplay"}, ms, peak);
  if (whole)
    std::printf(
        "a whole game headless under the autoplayer (totemwood --headless --seed 1 --autoplay): %.1f s wall, "
        "peak memory %.1f MB\n\n",
        ms / 1000.0, static_cast<double>(peak) / 1024.0);
  else std::printf("a whole game headless under the autoplayer: the run failed\n\n");
  std::remove(prefs.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // TW_BENCH_NIGHT_ONLY=program|speed|dogs|render|effects|scenes measures one figure (for profiling it).
  const char* only_env = std::getenv("TW_BENCH_NIGHT_ONLY");
  const std::string only = only_env ? only_env : "";
  if (only.empty() || only == "program") print_program();
  if (only.empty() || only == "speed") print_speed();
  if (only.empty() || only == "dogs") print_dog_frames();
  if (only.empty() || only == "render") print_render();
  if (only.empty() || only == "effects") print_effects();
  if (only.empty() || only == "scenes") print_scenes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
