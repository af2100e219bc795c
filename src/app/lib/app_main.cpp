#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/lib/app.hpp"
#include "app/lib/console.hpp"
#include "app/lib/input_record.hpp"
#include "app/lib/prefs_port.hpp"
#include "app/lib/save_folder.hpp"
#include "app/lib/seams.hpp"
#include "app/lib/web_page.hpp"
#include "app/lib/window.hpp"
#include "platform/audio/audio_engine.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/text_asset.hpp"
#include "platform/render/renderer.hpp"
#include "play/game_settings.hpp"
#include "scenes/registry.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifndef TW_APP_ID
#define TW_APP_ID "totemwood"
#endif

namespace tw {

namespace {

// Writes one picture when real time since start reaches `at` (after the frame is drawn).
class ScreenshotAt : public EngineService {
 public:
  ScreenshotAt(double at, std::string path, std::function<Renderer*()> renderer)
      : at_(at), path_(std::move(path)), renderer_(std::move(renderer)) {}
  void end_frame(Scene* scene, double) override {
    if (done_ || time().real_time_since_startup() + 1e-9 < at_) return;
    done_ = true;
    Renderer* r = renderer_();
    if (!r) {
      log_error("Screenshot " + path_ + " not written: no renderer");
      failed_ = true;
      return;
    }
    r->draw(scene);
    if (!r->save_screenshot(path_)) {
      log_error("Screenshot " + path_ + " could not be written");
      failed_ = true;
    } else {
      log("Screenshot written: " + path_);
    }
  }
  bool done() const { return done_; }
  bool failed() const { return failed_; }

 private:
  double at_;
  std::string path_;
  std::function<Renderer*()> renderer_;
  bool done_ = false;
  bool failed_ = false;
};

std::string known_scenes(const Engine& e) {
  std::string s;
  for (const auto& n : e.scene_names()) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

void print_summary(std::ostream& out, const Engine& e, long frames, const char* how) {
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.2f", const_cast<Engine&>(e).time().time());
  out << how << ": scene \"" << e.scene_name() << "\", " << frames << " frames, " << secs << " game seconds\n";
}

struct Run {
  Engine& engine;
  const AppOptions& opt;
  std::ostream& out;
  std::ostream& err;
  std::string first_scene;  // loaded once the services are in place
  std::unique_ptr<Renderer> renderer;
  bool renderer_tried = false;
  std::unique_ptr<AudioEngine> sound;
  AudioService audio_service;
  std::unique_ptr<ScreenshotAt> shot;
  std::unique_ptr<app::InputRecorder> recorder;
  const app::Recording* replay = nullptr;
  std::uint64_t seed = 0;
  std::unique_ptr<app::WindowLoop> loop;
  long window_frames = 0;
  bool autoplaying = false;  // in the window

  Run(Engine& e, const AppOptions& o, std::ostream& out_stream, std::ostream& err_stream, std::string scene)
      : engine(e), opt(o), out(out_stream), err(err_stream), first_scene(std::move(scene)) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    app::stop_autoplay(engine);
    if (recorder) engine.remove_service(recorder.get());
    recorder.reset();  // its last line says where the run stopped
    if (renderer) engine.remove_service(renderer.get());
    if (shot) engine.remove_service(shot.get());
    engine.remove_service(&audio_service);
    set_audio(nullptr);
  }

  // Headless runs make the off-screen renderer only when a picture is asked for.
  Renderer* offscreen_renderer() {
    if (!renderer && !renderer_tried) {
      renderer_tried = true;
      RendererDef def;
      def.window = false;
      // Not a frame service: headless pictures are drawn only when one is taken (the screenshot
      // service and the console draw before they save), so the rest of the run stays fast.
      renderer = app::make_renderer(def);
    }
    return renderer.get();
  }

  void start_services(bool device_audio) {
    sound = AudioEngine::create(device_audio);
    set_audio(sound.get());
    settings().Apply();  // the volumes reach the new engine
    engine.add_service(&audio_service);
    if (opt.screenshot_at) {
      shot = std::make_unique<ScreenshotAt>(*opt.screenshot_at, opt.screenshot_path,
                                            [this] { return renderer ? renderer.get() : offscreen_renderer(); });
      engine.add_service(shot.get());
    }
  }

  // After the first scene is loaded: events given from here on are written down.
  bool start_recording() {
    if (opt.record.empty()) return true;
    recorder = std::make_unique<app::InputRecorder>(engine, opt.record, seed, first_scene);
    if (!recorder->ok()) return false;
    engine.add_service(recorder.get());
    return true;
  }

  bool start_autoplay() {
    if (!opt.autoplay) return false;
    app::AutoplayRequest req;
    req.limit_seconds = opt.autoplay_limit.value_or(0);
    req.human = opt.autoplay_skill == "human";
    req.seed = seed;
    return app::start_autoplay(engine, req);
  }

  int headless(long default_frames, const char* how) {
    start_services(false);
    if (opt.screenshot_at) offscreen_renderer();
    engine.load_now(first_scene);
    if (!start_recording()) return 1;
    int code = 0;
    std::uint64_t before = engine.time().frame_count();
    if (!opt.script.empty()) {
      ConsoleHost host;
      host.screenshot = [this](const std::string& path, std::string& why) {
        Renderer* r = offscreen_renderer();
        if (!r) {
          why = "no renderer in this build";
          return false;
        }
        r->draw(engine.scene());
        if (!r->save_screenshot(path)) {
          why = "could not write " + path;
          return false;
        }
        return true;
      };
      ConsoleResult res = run_console_file(engine, opt.script, out, err, host);
      code = res.exit_code;
      if (opt.frames) engine.run_frames(static_cast<int>(*opt.frames));
    } else if (replay) {
      // The recorded events at their frames, each frame as long as it was.
      app::InputReplayer player(engine, *replay);
      engine.add_service(&player);
      player.prime();
      while (!player.done()) engine.frame(player.next_dt());
      engine.remove_service(&player);
      for (const std::string& l : app::replay_state(engine)) out << l << "\n";
    } else {
      long frames = opt.frames ? *opt.frames : default_frames;
      const bool playing = start_autoplay();
      if (playing && !opt.frames) {
        // The autoplayer decides when the game is over, its limit included (game seconds of the
        // night): stopping here first would end the run without its summary line.
        while (!app::autoplay_finished()) engine.frame(1.0 / 60.0);
      } else {
        // Long enough to reach a requested screenshot.
        if (opt.screenshot_at && !opt.frames) {
          long need = static_cast<long>(*opt.screenshot_at * 60.0) + 2;
          if (need > frames) frames = need;
        }
        for (long i = 0; i < frames && !engine.quit_requested(); ++i) engine.frame(1.0 / 60.0);
      }
    }
    if (shot && shot->failed() && code == 0) code = 1;
    if (shot && !shot->done()) {
      log_error("Screenshot " + opt.screenshot_path + " not written: the run ended before it");
      if (code == 0) code = 1;
    }
    print_summary(out, engine, static_cast<long>(engine.time().frame_count() - before), how);
    return code;
  }

  int windowed() {
    // The desktop matches the window to its menu entry by this name (X11 class, Wayland app id).
    ::setenv("SDL_VIDEO_X11_WMCLASS", TW_APP_ID, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", TW_APP_ID, 0);
    std::string why;
    if (!app::display_available(why)) {
      err << "totemwood: cannot open a window: " << why << "; --headless runs without one\n";
      return 1;
    }
    RendererDef def;
    def.window = true;
    def.vsync = settings().values().vsync;
    renderer_tried = true;
    renderer = app::make_renderer(def);
    if (!renderer) {
      err << "totemwood: cannot open a window (the renderer's error is above); --headless runs without one\n";
      return 1;
    }
    // --fullscreen and --windowed decide for this run; the stored setting changes only when the
    // player changes it.
    if (opt.fullscreen) settings().values().fullscreen = true;
    if (opt.windowed) settings().values().fullscreen = false;
    engine.add_service(renderer.get());
    start_services(true);
    engine.load_now(first_scene);
    if (!start_recording()) return 1;
    // The autoplayer plays in the window too; the window closes when its game is over.
    autoplaying = start_autoplay();
    loop = std::make_unique<app::WindowLoop>(engine, *renderer, def.vsync);
    loop->set_screenshot_folder(app::save_folder(opt));
    // The display settings take effect at once, from the settings screen and from F11.
    Renderer* shown = renderer.get();
    app::WindowLoop* looping = loop.get();
    settings().onDisplay = [shown, looping](const GameSettings& v) {
      shown->set_fullscreen(v.fullscreen);
      shown->set_whole_pixels(v.pixelPerfect);
      looping->set_vsync(shown->set_vsync(v.vsync) && v.vsync);
      shown->on_resize();
    };
    settings().Apply();
    loop->on_toggle_fullscreen = [] {
      settings().values().fullscreen = !settings().values().fullscreen;
      settings().Apply();
      settings().Save();
    };
    loop->on_background = [] { app::save_all(); };
#ifdef __EMSCRIPTEN__
    app::web_page_attach(&engine, loop.get());
    // The browser calls the frame once per animation frame. This call does not return: it
    // leaves through an exception that unwinds the stack up to the browser (the settings' hook
    // stays for the life of the page, as the run does).
    emscripten_set_main_loop_arg(
        [](void* self) {
          if (!static_cast<Run*>(self)->window_frame()) emscripten_cancel_main_loop();
        },
        this, 0, 1);
#else
    struct Unhook {
      ~Unhook() { settings().onDisplay = nullptr; }
    } unhook;
    while (window_frame()) loop->wait_for_next_frame();
#endif
    return 0;
  }

  // One frame in the window; false once the run is over (window closed, the menu's quit
  // control, --frames reached, the autoplayer done).
  bool window_frame() {
    if (!loop->frame()) return false;
    ++window_frames;
    if (engine.quit_requested()) return false;
    if (opt.frames && window_frames >= *opt.frames) return false;
    if (autoplaying && app::autoplay_finished()) return false;
    return true;
  }
};

}  // namespace

int run_app(Engine& engine, const AppOptions& o, std::ostream& out, std::ostream& err) {
  // A replay begins from its recorded store and seed, in memory unless --prefs names a file.
  app::Recording recording;
  if (!o.replay.empty()) {
    std::string why;
    if (!app::read_recording(o.replay, recording, why)) {
      err << "totemwood: " << why << "\n";
      return 2;
    }
  }
  set_data_dir(o.data_dir);
  if (!o.data_dir.empty() && real_file_system().kind(o.data_dir) != FileKind::Folder)
    log_warning("--data-dir " + o.data_dir + " is not a folder; the data is looked for in the usual places");
  if (!o.replay.empty() && o.prefs_path.empty() && o.save_dir.empty()) app::prefs_open_memory();
  else app::prefs_open(app::store_path(o));
  app::settings_open();
  // The generator's own first seed when none is given, written down so a recording can say it.
  std::uint64_t seed = o.seed.value_or(Random::kDefaultSeed);
  if (!o.replay.empty()) {
    seed = recording.seed;
    app::pref_clear();
    for (const auto& [k, v] : recording.int_prefs) app::pref_write_int(k, static_cast<int>(v));
    for (const auto& [k, v] : recording.float_prefs) app::pref_write_float(k, static_cast<float>(v));
    // The settings a replay starts with are the defaults, and the first start's brightness screen
    // only where the recording met it.
    settings().values().access.brightnessSet = !recording.first_start;
  }
  if (o.seed || !o.replay.empty() || !o.record.empty()) random().set_seed(seed);

  AppOptions opts = o;
  if (!o.replay.empty() && o.scene.empty()) opts.scene = recording.scene;
  std::string scene = initial_scene(engine, opts);
  if (scene.empty()) {
    err << "totemwood: no scene is registered\n";
    return 1;
  }
  if (!engine.has_scene(scene)) {
    if (o.night) {
      err << "totemwood: --night needs the scene \"Gameplay\", which is missing from this build (scenes: "
          << known_scenes(engine) << ")\n";
      return 1;
    }
    err << "totemwood: no scene \"" << scene << "\" (scenes: " << known_scenes(engine) << ")\n";
    return 2;
  }
  if (o.night) app::pref_write_int("Level", *o.night);  // in memory; the game saves when it saves

#ifdef __EMSCRIPTEN__
  // The browser runs the frames after this call has been left (see windowed), and leaving it
  // frees its stack: the run lives as long as the page, and so do the options it reads.
  Run& run = *new Run(engine, *new AppOptions(opts), out, err, scene);
#else
  Run run(engine, opts, out, err, scene);
#endif
  run.seed = seed;
  if (!o.replay.empty()) run.replay = &recording;
  // Scripts and replays always run headless: they step the clock themselves.
  bool headless = o.headless || !o.script.empty() || !o.replay.empty();
  if (headless) return run.headless(kDefaultHeadlessFrames, "headless");
  return run.windowed();
}

int app_main(int argc, char** argv, const char* version) {
  std::vector<std::string> args(argv + 1, argv + argc);
  AppOptions o;
  ParseResult parsed = parse_options(args, o);
  if (!parsed.ok) {
    std::cerr << "totemwood: " << parsed.error << "\n(totemwood --help lists the options)\n";
    return 2;
  }
  if (o.help) {
    std::cout << usage_text();
    return 0;
  }
  if (o.version) {
    std::cout << "totemwood " << version << "\n";
    return 0;
  }
  if (!o.content_preview_dir.empty()) return app::write_content_preview(o.content_preview_dir);

  // Headless runs keep stderr for what needs reading: warnings and errors, unless asked.
  // The in-memory capture keeps every line either way.
  if ((o.headless || !o.script.empty()) && !o.verbose) log_set_echo_level(LogLevel::Warning);
#ifdef __EMSCRIPTEN__
  // Like the run, the engine and the options outlive main in the browser.
  Engine& engine = *new Engine;
  const AppOptions& options = *new AppOptions(std::move(o));
#else
  Engine engine;
  const AppOptions& options = o;
#endif
  register_all_scenes(engine);
  return run_app(engine, options, std::cout, std::cerr);
}

}  // namespace tw
