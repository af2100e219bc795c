#pragma once
// The frame loop. frame() is called once per frame (by the window loop, the headless runner,
// tests, or the browser); it never blocks.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace tw {

// A service outside any scene (audio, renderer, window). Called once per frame.
class EngineService {
 public:
  virtual ~EngineService() = default;
  // After the scene's work for the frame: advance audio, draw.
  virtual void end_frame(Scene* scene, double real_dt) {
    (void)scene;
    (void)real_dt;
  }
  // A scene is about to be unloaded / was just loaded.
  virtual void scene_unloading(Scene&) {}
  virtual void scene_loaded(Scene&) {}
};

using SceneBuilder = std::function<void(Scene&)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine in use (tests make their own; the last one made is current).
  static Engine* current();

  void register_scene(const std::string& name, SceneBuilder builder);
  bool has_scene(const std::string& name) const;
  std::vector<std::string> scene_names() const;
  // Requested loads happen at the end of the frame; load_now is for start-up and tests.
  void load_scene(const std::string& name);
  bool load_now(const std::string& name);
  // The same, with a step between the builder and the scene's create steps: it sees the
  // scene's objects as built, before any component has woken (tests and the console set
  // authored values there).
  bool load_now(const std::string& name, const std::function<void(Scene&)>& before_create);
  // A scene made by hand in a test: becomes the active scene at once.
  Scene& load_empty(const std::string& name);

  Scene* scene() const { return scene_.get(); }
  const std::string& scene_name() const;
  bool load_pending() const { return !pending_load_.empty(); }

  void add_service(EngineService* s) { services_.push_back(s); }
  // A service the engine owns, made on first use (the scene fade, the UI pointer state).
  template <class S>
  S& owned_service() {
    for (auto& o : owned_)
      if (auto* p = dynamic_cast<S*>(o.get())) return *p;
    auto s = std::make_unique<S>(*this);
    S& ref = *s;
    owned_.push_back(std::move(s));
    add_service(&ref);
    return ref;
  }
  // The owned service if one was made, without making it (the renderer draws the fade only
  // when there is one).
  template <class S>
  S* find_owned_service() const {
    for (const auto& o : owned_)
      if (auto* p = dynamic_cast<S*>(o.get())) return p;
    return nullptr;
  }
  void remove_service(EngineService* s);

  // One frame of real_dt seconds.
  void frame(double real_dt);
  // Convenience for tests and scripts: n frames of dt.
  void run_frames(int n, double dt = 1.0 / 60.0);

  Time& time() { return time_; }
  Input& input() { return input_; }

  // The game asks to close (a menu's quit control). The program's frame loop reads it and stops
  // after the frame; nothing else changes.
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

 private:
  void do_load(const std::string& name, const std::function<void(Scene&)>* before_create = nullptr);

  Time time_;
  Input input_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::string pending_load_;
  std::vector<EngineService*> services_;
  std::vector<std::unique_ptr<EngineService>> owned_;
  Engine* previous_ = nullptr;
  bool quit_requested_ = false;
};

// Shortcuts for game code: the current engine's active scene, loads, time.
Scene& active_scene();
void load_scene(const std::string& name);
const std::string& active_scene_name();

}  // namespace tw
