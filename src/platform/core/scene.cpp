#include "platform/core/scene.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

namespace tw {

namespace {
// The sequence being resumed right now, so a child sequence knows its owner.
Component* g_current_owner = nullptr;
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() { unload(); }

GameObject& Scene::create_object(std::string n, GameObject* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(n));
  GameObject& ref = *go;
  objects_.push_back(std::move(go));
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(&ref);
    ref.template_ = parent->template_;
  } else {
    roots_.push_back(&ref);
  }
  ref.refresh_active(false);
  return ref;
}

GameObject& Scene::create_template(std::string n) {
  auto go = std::make_unique<GameObject>(*this, std::move(n));
  GameObject& ref = *go;
  ref.template_ = true;
  ref.active_in_hierarchy_ = false;
  objects_.push_back(std::move(go));
  return ref;
}

GameObject& Scene::copy_hierarchy(const GameObject& src, GameObject* parent,
                                  std::vector<std::pair<const Object*, Object*>>& map) {
  auto go = std::make_unique<GameObject>(*this, src.name);
  GameObject& dst = *go;
  objects_.push_back(std::move(go));
  map.emplace_back(&src, &dst);
  dst.tag = src.tag;
  dst.active_self_ = src.active_self_;
  dst.transform_.local_pos_ = src.transform_.local_pos_;
  dst.transform_.local_euler_ = src.transform_.local_euler_;
  dst.transform_.local_scale_ = src.transform_.local_scale_;
  dst.parent_ = parent;
  if (parent) parent->children_.push_back(&dst);
  for (const auto& c : src.components_) {
    std::unique_ptr<Component> copy = c->clone();
    copy->owner_ = &dst;
    map.emplace_back(c.get(), copy.get());
    dst.components_.push_back(std::move(copy));
  }
  for (const GameObject* ch : src.children_) copy_hierarchy(*ch, &dst, map);
  return dst;
}

namespace {
// Points every reference field that targets the source hierarchy at the copy.
class Remapper : public FieldVisitor {
 public:
  explicit Remapper(const std::vector<std::pair<const Object*, Object*>>& m) : map_(m) {}
  void visit(const char*, const FieldRef& f) override {
    if (f.kind == FieldKind::Ref) {
      remap(*static_cast<RefBase*>(f.ptr));
    } else if (f.kind == FieldKind::RefList) {
      for (std::size_t i = 0; i < f.list->size(); ++i) remap(f.list->at(i));
    }
  }

 private:
  void remap(RefBase& r) {
    Object* target = r.object();
    if (!target) return;
    for (const auto& [from, to] : map_)
      if (from == target) {
        r.set_handle(to->handle());
        return;
      }
  }
  const std::vector<std::pair<const Object*, Object*>>& map_;
};
}  // namespace

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
  return make_copy(original, parent, nullptr, nullptr);
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, GameObject* parent) {
  return make_copy(original, parent, &position, nullptr);
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, Vec3 euler, GameObject* parent) {
  return make_copy(original, parent, &position, &euler);
}

GameObject& Scene::make_copy(const GameObject& original, GameObject* parent, const Vec3* position, const Vec3* euler) {
  std::vector<std::pair<const Object*, Object*>> map;
  GameObject& root = copy_hierarchy(original, nullptr, map);
  root.name = original.name + "(Clone)";
  if (parent) {
    root.parent_ = parent;
    parent->children_.push_back(&root);
  } else {
    roots_.push_back(&root);
  }
  Remapper remap(map);
  Fields fields(remap);
  std::vector<GameObject*> made;
  for (const auto& [from, to] : map) {
    (void)from;
    if (auto* c = dynamic_cast<Component*>(to)) c->fields(fields);
    if (auto* g = dynamic_cast<GameObject*>(to)) made.push_back(g);
  }
  bool tmpl = parent && parent->template_;
  for (GameObject* g : made) g->template_ = tmpl;
  root.refresh_active(false);
  // Placed before the create steps run, as they may read the position.
  if (position) root.transform().set_position(*position);
  if (euler) root.transform().set_euler_angles(*euler);
  if (!tmpl) {
    for (GameObject* g : made)
      for (auto& c : g->components_) register_component(*c);
    if (loaded_) run_create_steps(made);
  }
  return root;
}

// Create steps for every active object of the list first, then their enable steps.
void Scene::run_create_steps(const std::vector<GameObject*>& objects) {
  for (GameObject* g : objects) {
    if (!g->active_in_hierarchy_) continue;
    for (std::size_t i = 0; i < g->components_.size(); ++i) awake_component(*g->components_[i]);
  }
  for (GameObject* g : objects) {
    if (!g->active_in_hierarchy_) continue;
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      if (c.enabled_ && !c.destroying_ && g->active_in_hierarchy_) enable_component(c);
    }
  }
}

void Scene::register_component(Component& c) {
  if (in_frame_) {
    pending_.push_back(&c);
  } else {
    c.live_index_ = live_.size();
    live_.push_back(&c);
    waiting_.push_back(&c);
    passes_dirty_ = true;
  }
}

void Scene::awake_component(Component& c) {
  if (c.awoken_ || c.destroying_ || unloading_) return;
  c.awoken_ = true;
  c.awake();
}

void Scene::enable_component(Component& c) {
  if (c.enable_called_ || unloading_) return;
  c.enable_called_ = true;
  c.on_enable();
}

void Scene::disable_component(Component& c) {
  if (!c.enable_called_) return;
  c.enable_called_ = false;
  c.on_disable();
}

void Scene::load() {
  if (loaded_) return;
  loaded_ = true;
  // Every object exists now: create steps first, for the whole scene, then the enable steps.
  std::vector<GameObject*> order;
  visit_objects([&](GameObject& g) { order.push_back(&g); });
  run_create_steps(order);
}

void Scene::run_starts() {
  in_frame_ = true;
  if (waiting_.empty()) return;
  // Only what still waits, in the order of live_; a start may destroy others (their slots
  // are nulled) but cannot add here: anything made now joins at the flush.
  std::size_t n = waiting_.size();
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = waiting_[i];
    if (!c) {
      any = true;
      continue;
    }
    if (!c->awoken_ || !c->is_active_and_enabled() || c->destroying()) continue;
    c->started_ = true;
    c->refresh_runnable();
    waiting_[i] = nullptr;
    any = true;
    c->start();
  }
  if (any) waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), nullptr), waiting_.end());
}

void Scene::forget_component(Component& c) {
  if (c.live_index_ < live_.size() && live_[c.live_index_] == &c) {
    live_[c.live_index_] = nullptr;
    live_holes_ = true;
  }
  auto it = std::find(pending_.begin(), pending_.end(), &c);
  if (it != pending_.end()) *it = nullptr;
  if (!c.started_) {
    auto w = std::find(waiting_.begin(), waiting_.end(), &c);
    if (w != waiting_.end()) *w = nullptr;
  }
}

void Scene::rebuild_passes() {
  passes_dirty_ = false;
  fixed_pass_.clear();
  update_pass_.clear();
  late_pass_.clear();
  for (std::size_t i = 0; i < live_.size(); ++i) {
    const Component* c = live_[i];
    if (!c) continue;
    if (!(c->not_overridden_ & Component::kNoFixed)) fixed_pass_.push_back(i);
    if (!(c->not_overridden_ & Component::kNoUpdate)) update_pass_.push_back(i);
    if (!(c->not_overridden_ & Component::kNoLate)) late_pass_.push_back(i);
  }
}

void Scene::run_early_systems() {
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].ptr->early_frame(*this);
}

void Scene::run_fixed_updates() {
  if (passes_dirty_) rebuild_passes();
  for (std::size_t i : fixed_pass_) {
    Component* c = live_[i];
    if (!c || !c->runnable_) continue;
    c->fixed_update();
  }
  for (auto& s : systems_) s.ptr->fixed_step(*this);
}

void Scene::run_updates() {
  if (passes_dirty_) rebuild_passes();
  for (std::size_t i : update_pass_) {
    Component* c = live_[i];
    if (!c || !c->runnable_) continue;
    c->update();
  }
}

void Scene::run_late_updates() {
  if (passes_dirty_) rebuild_passes();
  for (std::size_t i : late_pass_) {
    Component* c = live_[i];
    if (!c || !c->runnable_) continue;
    c->late_update();
  }
  for (auto& s : systems_) s.ptr->late_frame(*this);
}

// --- sequences -------------------------------------------------------------------------

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log_error(std::string("a timed sequence failed: ") + e.what());
  } catch (...) {
    log_error("a timed sequence failed");
  }
}

SequenceId Scene::start_sequence(Component& owner, Sequence s) {
  Sequence::Handle h = s.release();
  if (!h) return 0;
  if (unloading_ || owner.destroying_ || !owner.owner_ || !owner.owner_->active_in_hierarchy()) {
    log_warning(std::string("a sequence could not start on an inactive object: ") +
                (owner.owner_ ? owner.owner_->name : std::string("?")));
    h.destroy();
    return 0;
  }
  auto e = std::make_unique<SeqEntry>();
  e->id = next_seq_++;
  e->h = h;
  e->owner = &owner;
  SeqEntry& ref = *e;
  seqs_.push_back(std::move(e));
  resume(ref);
  return ref.id;
}

void Scene::resume(SeqEntry& e) {
  Component* prev = g_current_owner;
  g_current_owner = e.owner;
  e.running = true;
  e.h.promise().wait = {};
  e.h.resume();
  e.running = false;
  g_current_owner = prev;
  if (e.h.done() || e.cancelled) {
    e.h.destroy();
    e.h = {};
    e.cancelled = true;
    any_seq_ended_ = true;
    return;
  }
  const WaitState& w = e.h.promise().wait;
  e.kind = w.kind;
  e.until = w.until_time;
}

bool Scene::wait_over(const SeqEntry& e, const Time& t) const {
  switch (e.kind) {
    case WaitKind::Scaled: return t.time() >= e.until - 1e-7;
    case WaitKind::Real: return t.real_time_since_startup() >= e.until - 1e-7;
    default: break;
  }
  const WaitState& w = e.h.promise().wait;
  switch (w.kind) {
    case WaitKind::None: return true;
    case WaitKind::Scaled: return t.time() >= w.until_time - 1e-7;
    case WaitKind::Real: return t.real_time_since_startup() >= w.until_time - 1e-7;
    case WaitKind::Until: return !w.predicate || w.predicate();
    case WaitKind::NextFrame: return t.frame_count() > w.frame;
    case WaitKind::Child: return !sequence_running(w.child);
  }
  return true;
}

void Scene::run_sequences() {
  std::size_t n = seqs_.size();
  const Time& t = tw::time();
  for (std::size_t i = 0; i < n && i < seqs_.size(); ++i) {
    SeqEntry& e = *seqs_[i];
    if (e.cancelled || !e.h || e.running) continue;
    if (!wait_over(e, t)) continue;
    resume(e);
  }
  if (any_seq_ended_) {
    any_seq_ended_ = false;
    seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](const auto& e) { return e->cancelled && !e->running; }),
                seqs_.end());
  }
}

void Scene::stop_sequence(SequenceId id) {
  for (auto& e : seqs_) {
    if (e->id != id || e->cancelled) continue;
    e->cancelled = true;
    any_seq_ended_ = true;
    if (!e->running && e->h) {
      e->h.destroy();
      e->h = {};
    }
  }
}

void Scene::stop_sequences_of(const Component& owner) {
  for (auto& e : seqs_) {
    if (e->owner != &owner || e->cancelled) continue;
    e->cancelled = true;
    any_seq_ended_ = true;
    if (!e->running && e->h) {
      e->h.destroy();
      e->h = {};
    }
  }
}

bool Scene::sequence_running(SequenceId id) const {
  for (const auto& e : seqs_)
    if (e->id == id) return !e->cancelled && e->h;
  return false;
}

std::size_t Scene::sequence_count() const {
  std::size_t n = 0;
  for (const auto& e : seqs_)
    if (!e->cancelled && e->h) ++n;
  return n;
}

bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
  Component* owner = g_current_owner;
  if (!owner) return false;
  SequenceId id = owner->scene().start_sequence(*owner, std::move(child));
  if (!owner->scene().sequence_running(id)) return false;  // finished in its first step
  parent.promise().wait.kind = WaitKind::Child;
  parent.promise().wait.child = id;
  return true;
}

WaitAwaiter wait(float seconds) {
  WaitState s;
  s.kind = WaitKind::Scaled;
  s.until_time = tw::time().time() + seconds;
  return {std::move(s)};
}
WaitAwaiter wait_real(float seconds) {
  WaitState s;
  s.kind = WaitKind::Real;
  s.until_time = tw::time().real_time_since_startup() + seconds;
  return {std::move(s)};
}
WaitAwaiter wait_until(std::function<bool()> p) {
  WaitState s;
  s.kind = WaitKind::Until;
  s.predicate = std::move(p);
  return {std::move(s)};
}
WaitAwaiter next_frame() {
  WaitState s;
  s.kind = WaitKind::NextFrame;
  s.frame = tw::time().frame_count();
  return {std::move(s)};
}

// --- destroys ----------------------------------------------------------------------------

void Scene::mark_destroy(GameObject& go) {
  go.destroying_ = true;
  for (auto& c : go.components_) {
    c->destroying_ = true;
    c->refresh_runnable();
    c->on_destroy_marked();
  }
  for (GameObject* ch : go.children_) mark_destroy(*ch);
}

void Scene::destroy(GameObject& go) {
  if (go.destroying_) return;
  mark_destroy(go);
  any_destroy_ = true;
}

void Scene::destroy(GameObject& go, float delay) {
  if (delay <= 0) {
    destroy(go);
    return;
  }
  delayed_.push_back({go.handle(), tw::time().time() + delay});
}

void Scene::destroy(Component& c) {
  if (c.destroying_) return;
  c.destroying_ = true;
  c.refresh_runnable();
  c.on_destroy_marked();
  any_destroy_ = true;
}

void Scene::remove_object(GameObject& go) {
  // Children first, so every component sees its object whole in its destroy step.
  while (!go.children_.empty()) remove_object(*go.children_.back());
  for (auto& c : go.components_) {
    if (go.active_in_hierarchy_ && !unloading_) disable_component(*c);
    stop_sequences_of(*c);
  }
  for (auto& c : go.components_)
    if (c->awoken_) c->on_destroy();
  for (auto& c : go.components_) forget_component(*c);
  auto& list = go.parent_ ? go.parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), &go), list.end());
  go.parent_ = nullptr;
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == &go; });
  if (it != objects_.end()) {
    std::unique_ptr<GameObject> keep = std::move(*it);
    objects_.erase(it);
  }
}

void Scene::destroy_now(GameObject& go) {
  mark_destroy(go);
  remove_object(go);
  // live_ holds null slots now; the next flush compacts it.
  any_destroy_ = true;
}

void Scene::flush() {
  double now = tw::time().time();
  if (!delayed_.empty()) {
    for (auto& d : delayed_) {
      if (now >= d.at - 1e-9) {
        if (auto* g = static_cast<GameObject*>(registry::get(d.object))) destroy(*g);
        d.object = {};
      }
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.object; }),
                   delayed_.end());
  }
  // Destroys may mark more objects (a destroy step destroying others): loop until quiet.
  while (any_destroy_) {
    any_destroy_ = false;
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
      if (o->destroying_ && (!o->parent_ || !o->parent_->destroying_)) doomed.push_back(o.get());
    for (GameObject* g : doomed) remove_object(*g);
    // Single components destroyed on their own.
    for (auto& o : objects_) {
      auto& cs = o->components_;
      for (std::size_t i = 0; i < cs.size();) {
        Component& c = *cs[i];
        if (!c.destroying_) {
          ++i;
          continue;
        }
        if (o->active_in_hierarchy_) disable_component(c);
        stop_sequences_of(c);
        if (c.awoken_) c.on_destroy();
        forget_component(c);
        cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // Compact (only when something left) and join; indices change only for what moved.
  std::size_t first_moved = live_.size();
  if (live_holes_) {
    live_.erase(std::remove(live_.begin(), live_.end(), nullptr), live_.end());
    live_holes_ = false;
    first_moved = 0;
  }
  for (Component* c : pending_)
    if (c) {
      live_.push_back(c);
      waiting_.push_back(c);
    }
  pending_.clear();
  for (std::size_t i = first_moved; i < live_.size(); ++i) live_[i]->live_index_ = i;
  if (first_moved < live_.size()) passes_dirty_ = true;
  in_frame_ = false;
}

void Scene::unload() {
  if (unloading_) return;
  unloading_ = true;
  for (auto& e : seqs_)
    if (e->h && !e->running) {
      e->h.destroy();
      e->h = {};
    }
  seqs_.clear();
  for (auto& o : objects_) {
    if (o->template_) continue;
    for (auto& c : o->components_) {
      if (c->enable_called_) {
        c->enable_called_ = false;
        c->on_disable();
      }
    }
  }
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->awoken_) c->on_destroy();
  live_.clear();
  pending_.clear();
  waiting_.clear();
  fixed_pass_.clear();
  update_pass_.clear();
  late_pass_.clear();
  roots_.clear();
  objects_.clear();
  move_watchers_.clear();
  systems_.clear();
}

void Scene::sort_systems() {
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const SystemEntry& a, const SystemEntry& b) { return a.ptr->order() < b.ptr->order(); });
}

// --- lookups -----------------------------------------------------------------------------

void Scene::visit_objects(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    fn(g);
    for (std::size_t i = 0; i < g.children_.size(); ++i) walk(*g.children_[i]);
  };
  for (std::size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

GameObject* Scene::find_in(const std::vector<GameObject*>& list, std::string_view n, bool inc) const {
  for (GameObject* g : list) {
    if (!inc && !g->active_in_hierarchy_) continue;
    if (g->name == n) return g;
    if (GameObject* f = find_in(g->children_, n, inc)) return f;
  }
  return nullptr;
}

GameObject* Scene::find(std::string_view n, bool inc) const { return find_in(roots_, n, inc); }

GameObject* Scene::find_path(std::string_view path, bool inc) const {
  std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return find(path, inc);
  GameObject* g = find(path.substr(0, slash), inc);
  path.remove_prefix(slash + 1);
  while (g && !path.empty()) {
    slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    GameObject* next = g->find_child(part);
    if (next && !inc && !next->active_in_hierarchy_) next = nullptr;
    g = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return g;
}

GameObject* Scene::find_with_tag(std::string_view t) const {
  GameObject* found = nullptr;
  visit_objects([&](GameObject& g) {
    if (!found && g.active_in_hierarchy_ && g.compare_tag(t)) found = &g;
  });
  return found;
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view t, bool inc) const {
  std::vector<GameObject*> out;
  visit_objects([&](GameObject& g) {
    if ((inc || g.active_in_hierarchy_) && g.compare_tag(t)) out.push_back(&g);
  });
  return out;
}

Component* Scene::find_component_by_type_name(std::string_view type, bool inc) const {
  Component* found = nullptr;
  visit_objects([&](GameObject& g) {
    if (found || (!inc && !g.active_in_hierarchy_)) return;
    if (Component* c = g.find_component(type)) found = c;
  });
  return found;
}

}  // namespace tw
