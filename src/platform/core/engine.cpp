/*
 * Keeps one active scene and steps it frame by frame, then gives the services their turn. frame()
 * advances time and input, runs the scene's starts, fixed steps, updates, sequences and late
 * updates, and carries out a requested load only after all of that. Named loads pass through
 * do_load(), which has load_empty() tear down the old scene before the builder fills the new one.
 * The free functions at the end act on whichever engine is current.
 */
#include "platform/core/engine.hpp"

#include <algorithm>

#include "platform/core/log.hpp"

namespace tw {

namespace {
Engine* g_current = nullptr;
constexpr int kMaxFixedSteps = 17;  // a clamped frame of 1/3 s needs 17 steps of 0.02 s
}  // namespace

// Engines nest like a stack: each remembers the one current before it and its destructor puts that
// one back, so an inner engine must be destroyed before the outer one.
Engine::Engine() : previous_(g_current) { g_current = this; }

Engine::~Engine() {
  if (scene_) {
    // Services hear of the unload while the scene still exists. This engine also stays current
    // until the scene is gone, so the shortcuts below still reach it during teardown.
    for (EngineService* s : services_) s->scene_unloading(*scene_);
    scene_.reset();
  }
  services_.clear();
  owned_.clear();
  if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_current; }

void Engine::register_scene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }
bool Engine::has_scene(const std::string& name) const { return builders_.count(name) != 0; }
std::vector<std::string> Engine::scene_names() const {
  std::vector<std::string> out;
  for (const auto& [n, b] : builders_) {
    (void)b;
    out.push_back(n);
  }
  return out;
}

void Engine::load_scene(const std::string& name) {
  if (!has_scene(name)) {
    log_error("Scene '" + name + "' couldn't be loaded: it is not registered");
    return;
  }
  // A later request in the same frame replaces this one.
  pending_load_ = name;
}

bool Engine::load_now(const std::string& name) {
  if (!has_scene(name)) {
    log_error("Scene '" + name + "' couldn't be loaded: it is not registered");
    return false;
  }
  do_load(name);
  return true;
}

bool Engine::load_now(const std::string& name, const std::function<void(Scene&)>& before_create) {
  if (!has_scene(name)) {
    log_error("Scene '" + name + "' couldn't be loaded: it is not registered");
    return false;
  }
  do_load(name, &before_create);
  return true;
}

Scene& Engine::load_empty(const std::string& name) {
  if (scene_) {
    for (EngineService* s : services_) s->scene_unloading(*scene_);
    scene_.reset();
  }
  scene_ = std::make_unique<Scene>(name);
  time_.level_load_time_ = time_.time_;
  // Time left over from the old scene would otherwise run as fixed steps in the new one.
  time_.fixed_accumulator_ = 0;
  return *scene_;
}

void Engine::do_load(const std::string& requested, const std::function<void(Scene&)>* before_create) {
  const std::string name = requested;  // may be pending_load_ itself, cleared just below
  // Cleared before the builder and create steps run, so a load_scene() they make stays pending for
  // the end of a frame.
  pending_load_.clear();
  Scene& s = load_empty(name);
  builders_[name](s);
  if (before_create && *before_create) (*before_create)(s);
  s.load();
  for (EngineService* svc : services_) svc->scene_loaded(s);
}

void Engine::remove_service(EngineService* s) {
  services_.erase(std::remove(services_.begin(), services_.end(), s), services_.end());
}

const std::string& Engine::scene_name() const {
  static const std::string none;
  return scene_ ? scene_->name() : none;
}

void Engine::frame(double real_dt) {
  if (real_dt < 0) real_dt = 0;
  Time& t = time_;
  ++t.frame_;
  t.unscaled_delta_ = static_cast<float>(real_dt);
  t.real_ += real_dt;
  // Summed in double: float deltas (0.02f is a hair under 0.02) would make waits that end on a
  // frame boundary resume a frame late.
  double scaled = std::min(real_dt, static_cast<double>(Time::kMaxDelta)) * t.time_scale_;
  t.delta_ = static_cast<float>(scaled);
  t.time_ += scaled;

  input_.begin_frame();
  Scene* s = scene_.get();
  if (s && !s->loaded()) s->load();
  if (s) {
    s->run_starts();
    s->run_early_systems();
    t.fixed_accumulator_ += scaled;
    int steps = 0;
    // The small slack keeps 0.02 s frames from skipping a step through float rounding.
    while (t.fixed_accumulator_ + 1e-7 >= Time::kFixedDelta && steps < kMaxFixedSteps) {
      t.in_fixed_step_ = true;
      s->run_fixed_updates();
      t.in_fixed_step_ = false;
      input_.end_fixed_step();
      t.fixed_accumulator_ -= Time::kFixedDelta;
      ++steps;
    }
    // At the cap the backlog is dropped, not carried into later frames. At time scale 2 a 1/3 s
    // frame adds 0.667 s, worth 33 steps: 17 run and the remaining 0.327 s is forgotten.
    if (steps == kMaxFixedSteps) t.fixed_accumulator_ = 0;
    s->run_updates();
    s->run_sequences();
    s->run_late_updates();
    s->flush();
  }
  if (!pending_load_.empty() && has_scene(pending_load_)) do_load(pending_load_);
  // Indexed because a service may add another during end_frame, which can move the vector's
  // storage. The scene is fetched again since a load just above destroys the one s points to.
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->end_frame(scene_.get(), real_dt);
}

void Engine::run_frames(int n, double dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

Time& time() {
  static Time fallback;
  return g_current ? g_current->time() : fallback;
}

Input& input() {
  static Input fallback;
  return g_current ? g_current->input() : fallback;
}

Scene& active_scene() {
  static Scene fallback("");
  return g_current && g_current->scene() ? *g_current->scene() : fallback;
}

void load_scene(const std::string& name) {
  if (g_current) g_current->load_scene(name);
}

const std::string& active_scene_name() {
  static const std::string none;
  return g_current ? g_current->scene_name() : none;
}

}  // namespace tw
