// Frame cost of the drawing layer at 1280x720: 600 sprites of 32 px, then the same with
// 40 point lights and the post pass, each beside the same sprites drawn by plain SDL calls in
// the same run; and the whole scene frame (engine, sprite renderers, Light2D components, the
// camera's post-processing volume, through the Renderer service). Run under `xvfb-run -a`;
// frame times on llvmpipe depend on LP_NUM_THREADS.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/gfx/device.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"

namespace {

using namespace tw;
using namespace tw::gfx;

// Positions and light radii in the test picture are pixels of this area, with y growing downwards.
// The plain SDL window and both logical sizes use it too, so the variants fill the same area.
constexpr int kW = 1280, kH = 720;
constexpr int kSprites = 600;
constexpr int kLightCount = 40;
// Passed as the fixed iteration count, so a variant gets 300 timed samples per driver. The p99 is
// then the element at index 297 of the sorted times, the third slowest frame.
constexpr int kFrames = 300;
constexpr int kWarmup = 20;

// x and y are the sprite's centre, and rot is in degrees. frame counts 0 to 15 row by row through
// the 4x4 atlas, so frame 9 starts at pixel (32, 64).
struct SpriteSpot {
  float x, y, rot;
  int frame;
  Color tint;
};

struct BenchScene {
  std::vector<SpriteSpot> sprites;
  std::vector<LightDraw> lights;
  std::vector<std::uint8_t> atlas;  // 128x128: sixteen 32 px frames
};

// Built on the first call and kept until exit, because the frame lambdas hold a reference to it.
// The fixed seed gives the variants of both drivers the same picture.
const BenchScene& scene() {
  static BenchScene s = [] {
    BenchScene sc;
    std::uint32_t r = 12345;
    // The multiplication wraps modulo 2^32 by design. Dropping the low 8 bits leaves 24, which a
    // float holds exactly, so the result lies in [0, 1) and can't round up to 1.
    auto rnd = [&] {
      r = r * 1664525u + 1013904223u;
      return static_cast<float>(r >> 8) / static_cast<float>(1u << 24);
    };
    // Braced initialisers are evaluated left to right, so the sequence of draws is fixed. The
    // angle takes a second draw only for the roughly 30% of sprites that are rotated. Adding or
    // reordering a draw changes everything generated after it, lights included, and makes old
    // figures incomparable.
    for (int i = 0; i < kSprites; ++i)
      sc.sprites.push_back({rnd() * kW,
                            rnd() * kH,
                            rnd() < 0.3f ? rnd() * 360 : 0,
                            static_cast<int>(rnd() * 16) % 16,
                            {0.7f + 0.3f * rnd(), 0.7f + 0.3f * rnd(), 0.7f + 0.3f * rnd(), 1}});
    for (int i = 0; i < kLightCount; ++i) {
      LightDraw l;
      l.center = {rnd() * kW, rnd() * kH};
      // Outer radii run from 60 to just under 180 px. A draw of 0.5 gives 120 px outside and 24 px
      // inside.
      l.outer_radius = 60 + rnd() * 120;
      l.inner_radius = l.outer_radius * 0.2f;
      l.color = {0.6f + 0.4f * rnd(), 0.6f + 0.4f * rnd(), 0.6f + 0.4f * rnd(), 1};
      // Ten of the 40 lights become cones. Each takes one more draw for its direction, while the
      // others keep the angles LightDraw starts with.
      if (i % 4 == 0) {  // some cones, like the giants' and the flashlight
        l.direction = rnd() * 360;
        l.inner_angle = 30;
        l.outer_angle = 50;
      }
      sc.lights.push_back(l);
    }
    sc.atlas.resize(128 * 128 * 4);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        std::uint8_t* p = &sc.atlas[(y * 128 + x) * 4];
        // fx and fy are offsets from the middle of the 32 px cell, and f is the cell's number.
        // Pixel (40, 70) gives fx = -8, fy = -10 and f = 9; 64 + 100 is below 225, so it lies
        // inside the disc and is opaque.
        int fx = x % 32 - 16, fy = y % 32 - 16, f = (y / 32) * 4 + x / 32;
        bool in = fx * fx + fy * fy < 15 * 15;
        // With f at most 15, red peaks at 240 and green bottoms out at 80, so neither leaves the
        // byte range. More cells would need smaller factors.
        p[0] = static_cast<std::uint8_t>(60 + f * 12);
        p[1] = static_cast<std::uint8_t>(200 - f * 8);
        p[2] = static_cast<std::uint8_t>((x ^ y) & 0x3f);
        p[3] = in ? 255 : 0;
      }
    return sc;
  }();
  return s;
}

struct Result {
  double median_ms = 0, p99_ms = 0;
  double cpu_ms = 0;  // median time on the calling thread (the rest is llvmpipe's workers or waiting)
};
// Carries the figures from BM_Frames to the table in main, keyed "variant/driver". Running a
// driver again replaces its entries.
std::map<std::string, Result>& results() {
  static std::map<std::string, Result> r;
  return r;
}

// Takes a copy because it sorts, leaving the caller's samples in frame order. An empty list gives
// zeros. For an even count the median is the upper of the two middle values, index 150 of 300.
// cpu_ms is left for the caller to fill.
Result stats(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Result r;
  if (ms.empty()) return r;
  r.median_ms = ms[ms.size() / 2];
  r.p99_ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  return r;
}

// One way of drawing the same frame; each owns its window.
struct Variant {
  // A maker fills name, frame and cleanup only once it has succeeded, so an empty cleanup means
  // there is nothing to release. ms and cpu grow by one entry per timed frame; warm-up frames add
  // none.
  std::string name;
  std::function<void()> frame;
  std::function<void()> cleanup;
  std::vector<double> ms;
  std::vector<double> cpu;
};

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Plain SDL: a window, a renderer of the same driver, the atlas, 600 copies, present.
bool make_bare(const char* driver, Variant& v) {
  // SDL reads this hint when it creates a renderer, so it has to be set before SDL_CreateRenderer.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH, 0);
  int index = -1;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == driver) index = i;
  }
  // An index of -1 would let SDL choose a driver itself, and the baseline could then belong to a
  // different one; hence the check. Flags of 0 don't ask for vsync, which would otherwise hold
  // frames back to the display's refresh.
  SDL_Renderer* ren = win && index >= 0 ? SDL_CreateRenderer(win, index, 0) : nullptr;
  if (!ren) {
    // v.cleanup isn't set yet, so the window has to be released here.
    if (win) SDL_DestroyWindow(win);
    return false;
  }
  const BenchScene& sc = scene();
  // RGBA32 means the bytes R, G, B, A in memory on either endianness, which is how the atlas is
  // filled. The pitch below is in bytes: 128 pixels of 4.
  SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 128, 128);
  SDL_UpdateTexture(tex, nullptr, sc.atlas.data(), 128 * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  v.name = "bare";
  v.frame = [ren, tex, &sc] {
    SDL_SetRenderDrawColor(ren, 10, 10, 20, 255);
    SDL_RenderClear(ren);
    for (const SpriteSpot& s : sc.sprites) {
      SDL_Rect src{(s.frame % 4) * 32, (s.frame / 4) * 32, 32, 32};
      // The spot is the centre, so half a sprite comes off each axis. The null centre passed to
      // the copy makes SDL rotate about the middle of dst.
      SDL_FRect dst{s.x - 16, s.y - 16, 32, 32};
      // Colour modulation is state of the shared texture, so it must be set again before each
      // copy. The lowest tint, 0.7, becomes 178.
      SDL_SetTextureColorMod(tex, static_cast<Uint8>(s.tint.r * 255), static_cast<Uint8>(s.tint.g * 255),
                             static_cast<Uint8>(s.tint.b * 255));
      SDL_RenderCopyExF(ren, tex, &src, &dst, s.rot, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(ren);
  };
  // The texture goes before its renderer and the renderer before its window, since each depends on
  // the next.
  v.cleanup = [ren, tex, win] {
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
  };
  return true;
}

// Bit flags: make_gfx tests them separately and takes both joined by |.
enum Parts { kLights = 1, kPost = 2 };

bool make_gfx(const char* driver, int parts, Variant& v) {
  DeviceDef def;
  def.logical_w = kW;
  def.logical_h = kH;
  def.driver = driver;
  // make_scene reads the same variable, so one setting changes the light map in both kinds of
  // variant.
  if (const char* e = std::getenv("TW_BENCH_LIGHT_DIV")) def.light_map_divisor = std::atoi(e);
  // Shared ownership lets both lambdas hold the device; std::function also needs what it stores to
  // be copyable.
  std::shared_ptr<Device> dev = Device::create(def);
  if (!dev) return false;
  const BenchScene& sc = scene();
  TextureId atlas = dev->create_texture(128, 128, sc.atlas.data());
  auto post = std::make_shared<PostDraw>();
  post->vignette = post->grain = post->grading = true;
  post->grade_tint = {0.9f, 0.95f, 1};
  // TW_BENCH_LIGHTS overrides the light count, to see what one light costs.
  int light_count = kLightCount;
  // The upper limit is the number of lights in the test picture, which the loop below indexes
  // directly. The variable can therefore only lower the count.
  if (const char* e = std::getenv("TW_BENCH_LIGHTS")) light_count = std::clamp(std::atoi(e), 0, kLightCount);
  // These names form the keys in results() and must match the list in main, which silently skips a
  // name it can't find.
  v.name = parts == 0 ? "sprites" : parts == (kLights | kPost) ? "lit+post" : parts == kLights ? "lights" : "post";
  v.frame = [dev, atlas, post, parts, light_count, &sc, frame_no = std::uint32_t{0}]() mutable {
    dev->begin_frame({0.04f, 0.04f, 0.08f});
    if (parts & kLights) {
      // Built before the world, applied after it (see Device::end_light_map).
      dev->begin_light_map({0.08f, 0.08f, 0.12f});
      for (int i = 0; i < light_count; ++i) dev->draw_light(sc.lights[static_cast<std::size_t>(i)]);
      dev->end_light_map(parts & kPost ? post.get() : nullptr);
    }
    for (const SpriteSpot& s : sc.sprites) {
      SpriteDraw d;
      d.texture = atlas;
      d.src = {static_cast<float>((s.frame % 4) * 32), static_cast<float>((s.frame / 4) * 32), 32, 32};
      d.pos = {s.x, s.y};
      d.rotation = s.rot;
      d.color = s.tint;
      dev->draw_sprite(d);
    }
    // Light goes on after all the sprites and before the post pass, so the sprites are lit and the
    // post pass follows on the lit picture.
    if (parts & kLights) dev->apply_light_map();
    if (parts & kPost) dev->apply_post(*post);
    // Changed only after both uses of post, so end_light_map and apply_post see the same value
    // within one frame.
    post->grain_frame = frame_no++;
    dev->present();
  };
  v.cleanup = [dev]() mutable { dev.reset(); };
  return true;
}

// The same frame as a scene: the engine's frame, drawn by the Renderer from components.
// `textures_per_frame`: each of the 16 frames its own texture, as the game's art is made today,
// to show what switching textures between sprites costs.
bool make_scene(const char* driver, Variant& v, bool textures_per_frame = false) {
  RendererDef def;
  def.logical_w = kW;
  def.logical_h = kH;
  def.driver = driver;
  if (const char* e = std::getenv("TW_BENCH_LIGHT_DIV")) def.light_map_divisor = std::atoi(e);
  std::shared_ptr<Renderer> renderer(Renderer::create(def).release());
  if (!renderer) return false;
  auto engine = std::make_shared<Engine>();
  tw::Scene& s = engine->load_empty("Bench");
  constexpr float kPpu = 32;
  // Turns pixels with y down into world units with y up and the origin in mid-screen. Pixel (0, 0)
  // becomes (-20, 11.25), and (640, 360) becomes (0, 0).
  auto world = [](float x, float y) { return Vec3{(x - kW / 2.0f) / kPpu, (kH / 2.0f - y) / kPpu, 0}; };
  GameObject& cam = s.create_object("Main Camera");
  Camera& c = cam.add_component<Camera>();
  // Half the view height: 720 / 64 = 11.25 units. At 32 px per unit that matches the conversion
  // above, so objects land where the other variants draw them.
  c.orthographic_size = kH / (2 * kPpu);
  c.background = {0.04f, 0.04f, 0.08f, 1};
  PostProcessVolume& vol = cam.add_component<PostProcessVolume>();
  // The same tint as in make_gfx, to keep the scene comparable with "lit+post".
  vol.grading_tint = {0.9f, 0.95f, 1, 1};
  vol.grading_contrast = 1;
  const BenchScene& sc = scene();
  auto atlas = std::make_shared<Texture>(128, 128, sc.atlas, "atlas");
  std::vector<SpriteRef> frames;
  for (int f = 0; f < 16; ++f) {
    auto sp = std::make_shared<Sprite>();
    sp->texture = atlas;
    sp->rect = {static_cast<float>((f % 4) * 32), static_cast<float>((f / 4) * 32), 32, 32};
    if (textures_per_frame) {
      // Cuts one cell out of the atlas, 32 rows of 128 bytes. For f = 9 the first row starts at
      // byte (64 * 128 + 32) * 4 = 32896. The rect must then cover the whole small texture instead
      // of a cell of the atlas.
      std::vector<std::uint8_t> px(32 * 32 * 4);
      for (int y = 0; y < 32; ++y)
        std::copy_n(&sc.atlas[static_cast<std::size_t>(((f / 4) * 32 + y) * 128 + (f % 4) * 32) * 4], 32 * 4,
                    &px[static_cast<std::size_t>(y) * 32 * 4]);
      sp->texture = std::make_shared<Texture>(32, 32, std::move(px), "frame");
      sp->rect = {0, 0, 32, 32};
    }
    frames.push_back(sp);
  }
  for (const SpriteSpot& spot : sc.sprites) {
    GameObject& g = s.create_object("Sprite");
    g.transform().set_position(world(spot.x, spot.y));
    g.transform().set_euler_angles({0, 0, spot.rot});
    SpriteRenderer& r = g.add_component<SpriteRenderer>();
    r.sprite = frames[static_cast<std::size_t>(spot.frame)];
    r.color = spot.tint;
  }
  GameObject& moon = s.create_object("Global Light");
  Light2D& ml = moon.add_component<Light2D>();
  ml.light_type = LightType::Global;
  // Matches the colour make_gfx passes to begin_light_map, so both start from the same darkness.
  ml.color = {0.08f, 0.08f, 0.12f, 1};
  // Adds all 40 lights; TW_BENCH_LIGHTS has no effect here. Radii are converted to world units, so
  // 120 px becomes 3.75.
  for (const LightDraw& l : sc.lights) {
    GameObject& g = s.create_object("Light");
    g.transform().set_position(world(l.center.x, l.center.y));
    g.transform().set_euler_angles({0, 0, l.direction});
    Light2D& p = g.add_component<Light2D>();
    p.color = l.color;
    p.point_light_outer_radius = l.outer_radius / kPpu;
    p.point_light_inner_radius = l.inner_radius / kPpu;
    p.point_light_inner_angle = l.inner_angle;
    p.point_light_outer_angle = l.outer_angle;
  }
  engine->add_service(renderer.get());
  v.name = textures_per_frame ? "scene/tex" : "scene";
  // A constant time step, not the measured one, so the engine advances equally however slow the
  // machine is.
  v.frame = [engine] { engine->frame(1.0 / 300.0); };
  v.cleanup = [engine, renderer, v_name_is_scene = !textures_per_frame]() mutable {
    // TW_BENCH_SHOT=path.png keeps the scene's last picture, to compare light map settings.
    if (const char* shot = std::getenv("TW_BENCH_SHOT"); shot && v_name_is_scene) renderer->save_screenshot(shot);
    // The engine was given only a raw pointer, so the service must be taken out before the
    // renderer is released. The screenshot above needs the renderer too and so comes first.
    engine->remove_service(renderer.get());
    engine.reset();
    renderer.reset();
  };
  return true;
}

// All variants of a driver live side by side and take turns frame by frame, so a change in
// machine load during the run hits them alike and the ratios stay fair.
void BM_Frames(benchmark::State& state, const char* driver) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video (run under xvfb-run -a)");
    return;
  }
  std::vector<Variant> vs(7);
  // && stops at the first maker that fails, and then no variant of this driver is measured, since
  // the ratios need the full set.
  bool ok = make_bare(driver, vs[0]) && make_gfx(driver, 0, vs[1]) && make_gfx(driver, kLights, vs[2]) &&
            make_gfx(driver, kPost, vs[3]) && make_gfx(driver, kLights | kPost, vs[4]) && make_scene(driver, vs[5]) &&
            make_scene(driver, vs[6], true);
  if (!ok) {
    state.SkipWithError("renderer not available");
  } else {
    for (int i = 0; i < kWarmup; ++i)
      for (Variant& v : vs) v.frame();
    // One iteration draws one frame of each of the seven variants, so the time the library reports
    // is for the whole round. Figures for single variants come from the counters and the table.
    for (auto _ : state) {
      double round = 0;
      for (Variant& v : vs) {
        auto t0 = std::chrono::steady_clock::now();
        // The thread clock is read inside the wall clock's interval, so both cover the same call
        // to frame().
        double c0 = thread_cpu_ms();
        v.frame();
        v.cpu.push_back(thread_cpu_ms() - c0);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        v.ms.push_back(ms);
        round += ms;
      }
      // The library expects seconds, and UseManualTime makes it rely on this value: a round of 21
      // ms is passed as 0.021.
      state.SetIterationTime(round / 1000.0);
    }
    for (Variant& v : vs) {
      Result r = stats(v.ms);
      r.cpu_ms = stats(v.cpu).median_ms;
      results()[v.name + "/" + driver] = r;
      state.counters[v.name + "_med"] = r.median_ms;
      state.counters[v.name + "_p99"] = r.p99_ms;
    }
  }
  // Also runs after a failure, when later variants were never made. Calling an empty std::function
  // would throw, hence the check.
  for (Variant& v : vs)
    if (v.cleanup) v.cleanup();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

int main(int argc, char** argv) {
  tw::log_set_echo(false);
  // Registration has to come before RunSpecifiedBenchmarks. The fixed iteration count keeps the
  // library from choosing its own, so the sample count is known.
  for (const char* driver : {"opengl", "software"})
    benchmark::RegisterBenchmark((std::string("frames/") + driver).c_str(), BM_Frames, driver)
        ->UseManualTime()
        ->Iterations(kFrames)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf("\nLP_NUM_THREADS=%s (hardware threads: %u)\n", lp ? lp : "unset, llvmpipe uses all",
              std::thread::hardware_concurrency());
  std::printf("%d sprites of 32 px, %d lights, vignette+grain+grading, %dx%d, %d interleaved frames each\n", kSprites,
              kLightCount, kW, kH, kFrames);
  std::printf("%-9s %-9s %10s %10s %12s %12s\n", "driver", "variant", "median ms", "p99 ms", "median/bare",
              "thread cpu");
  for (const char* driver : {"opengl", "software"}) {
    auto& r = results();
    auto bare = r.find(std::string("bare/") + driver);
    // Without a baseline there is no ratio to print. This happens when the driver was unavailable
    // or a command-line filter left it out.
    if (bare == r.end()) {
      std::printf("%-9s (not measured)\n", driver);
      continue;
    }
    // Listed by hand to set the row order, as the map would sort the names alphabetically.
    for (const char* name : {"bare", "sprites", "lights", "post", "lit+post", "scene", "scene/tex"}) {
      auto it = r.find(std::string(name) + "/" + driver);
      if (it == r.end()) continue;
      // The ratio compares medians from the same driver: 3.0 ms against a bare 2.0 ms prints
      // 1.50x, and the bare row itself prints 1.00x.
      std::printf("%-9s %-9s %10.2f %10.2f %11.2fx %12.2f\n", driver, name, it->second.median_ms, it->second.p99_ms,
                  it->second.median_ms / bare->second.median_ms, it->second.cpu_ms);
    }
  }
  return 0;
}
