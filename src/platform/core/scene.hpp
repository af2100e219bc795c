#pragma once
// A running scene: owns its objects (and templates), runs their lifecycle steps in the order
// of a frame, and keeps the timed sequences of its components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/object.hpp"

namespace tw {

class Time;

// A world service living in a scene (physics, navigation, audio sources...). The scene calls it
// at fixed points of the frame.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // After the starts, before the fixed steps: pointer events for the UI.
  virtual void early_frame(Scene&) {}
  // After the fixed updates of every component, once per fixed step.
  virtual void fixed_step(Scene&) {}
  // After updates, sequences and late updates, before destroys.
  virtual void late_frame(Scene&) {}
  // Lower runs first.
  virtual int order() const { return 0; }
  // A watched transform changed, or its object got a new parent (see Scene::watch_moves).
  virtual void transform_moved(GameObject&) {}
};

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  // New empty object (active), as a root or a child. During a frame it starts next frame.
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  // A stored hierarchy that is not part of the running scene: never updated, never found,
  // only copied by instantiate. Children are added with create_object(name, &template).
  GameObject& create_template(std::string name);

  // Deep copy of a template or a live object with every component and field value, named
  // original + "(Clone)". References into the copied hierarchy point into the copy. The copy's
  // create step runs at once; its start comes before its first update.
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& original, Vec3 position, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& original, Vec3 position, Vec3 euler, GameObject* parent);

  // Marks the object and everything below it; removed at the end of the frame. Harmless twice.
  void destroy(GameObject& go);
  // Removes it after that many scaled seconds.
  void destroy(GameObject& go, float delay_seconds);
  void destroy(Component& c);
  // Removes it at once, with its disable and destroy steps. Never call it on an object whose
  // component is the one running (use destroy() there).
  void destroy_now(GameObject& go);

  // Lookups; the first match in scene order (depth first, in creation order) wins.
  GameObject* find(std::string_view name, bool include_inactive = false) const;
  // A path of names "Player/axe".
  GameObject* find_path(std::string_view path, bool include_inactive = false) const;
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag, bool include_inactive = false) const;
  template <class T>
  T* find_object_of_type(bool include_inactive = false) const {
    T* found = nullptr;
    visit_objects([&](GameObject& g) {
      if (found || (!include_inactive && !g.active_in_hierarchy())) return;
      for (const auto& c : g.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && (include_inactive || c->enabled())) {
          found = t;
          return;
        }
    });
    return found;
  }
  template <class T>
  std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
    std::vector<T*> out;
    visit_objects([&](GameObject& g) {
      if (!include_inactive && !g.active_in_hierarchy()) return;
      for (const auto& c : g.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && (include_inactive || c->enabled())) out.push_back(t);
    });
    return out;
  }
  Component* find_component_by_type_name(std::string_view type, bool include_inactive = false) const;
  // Every object in scene order, active or not (templates excluded).
  void visit_objects(const std::function<void(GameObject&)>& fn) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  std::size_t object_count() const { return objects_.size(); }

  // Systems, made on first use.
  template <class S>
  S& system() {
    for (auto& e : systems_)
      if (e.type == &typeid(S)) return static_cast<S&>(*e.ptr);
    auto s = std::make_unique<S>(*this);
    S& ref = *s;
    systems_.push_back({&typeid(S), std::move(s)});
    sort_systems();
    return ref;
  }
  template <class S>
  S* find_system() const {
    for (const auto& e : systems_)
      if (e.type == &typeid(S)) return static_cast<S*>(e.ptr.get());
    return nullptr;
  }

  // The system is told of every move of a watched transform (Transform::watch) from now on.
  void watch_moves(SceneSystem& s) { move_watchers_.push_back(&s); }
  void transform_moved(GameObject& go) {
    for (SceneSystem* s : move_watchers_) s->transform_moved(go);
  }

  // Sequences (used through Component).
  SequenceId start_sequence(Component& owner, Sequence s);
  void stop_sequence(SequenceId id);
  void stop_sequences_of(const Component& owner);
  bool sequence_running(SequenceId id) const;
  std::size_t sequence_count() const;

  // The frame's steps, called by the engine in order.
  void load();  // create steps for every active object, once the builder has made them
  bool loaded() const { return loaded_; }
  void run_starts();
  void run_early_systems();
  void run_fixed_updates();
  void run_updates();
  void run_sequences();
  void run_late_updates();
  void flush();  // destroys and joins of components made during the frame
  void unload();

 private:
  friend class GameObject;
  friend class Component;
  struct SystemEntry {
    const std::type_info* type;
    std::unique_ptr<SceneSystem> ptr;
  };
  struct SeqEntry {
    SequenceId id;
    Sequence::Handle h;
    Component* owner;
    bool running = false;
    bool cancelled = false;
    // A copy of a clock wait, taken after each step, so the per-frame check stays in this
    // entry instead of the sequence's frame.
    WaitKind kind = WaitKind::None;
    double until = 0;
  };
  struct Delayed {
    Handle object;
    double at;
  };

  void sort_systems();
  void register_component(Component& c);
  void awake_component(Component& c);
  void enable_component(Component& c);
  void disable_component(Component& c);
  void forget_component(Component& c);  // drops it from live_, pending_ and waiting_
  void mark_destroy(GameObject& go);
  void remove_object(GameObject& go);
  void resume(SeqEntry& e);
  bool wait_over(const SeqEntry& e, const Time& t) const;
  GameObject* find_in(const std::vector<GameObject*>& list, std::string_view name, bool include_inactive) const;
  GameObject& make_copy(const GameObject& original, GameObject* parent, const Vec3* position, const Vec3* euler);
  void run_create_steps(const std::vector<GameObject*>& objects);
  GameObject& copy_hierarchy(const GameObject& src, GameObject* parent,
                             std::vector<std::pair<const Object*, Object*>>& map);

  std::string name_;
  bool loaded_ = false;
  bool unloading_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;  // owning, any order
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> live_;     // components that take part in the frame
  bool live_holes_ = false;          // some entry of live_ was nulled since the last flush
  std::vector<Component*> pending_;  // made during a frame, join at the flush
  // Per pass, the indices into live_ of the components whose class has that step (a default
  // step notes itself on its first call). Rebuilt from live_ when passes_dirty_; live_ only
  // gains nulls inside a frame, so an index stays good until the flush.
  std::vector<std::size_t> fixed_pass_, update_pass_, late_pass_;
  bool passes_dirty_ = true;
  void rebuild_passes();
  std::vector<Component*> waiting_;  // in live_, not started yet (in live_ order; null = gone)
  bool any_destroy_ = false;
  std::vector<Delayed> delayed_;
  std::vector<std::unique_ptr<SeqEntry>> seqs_;
  std::vector<SystemEntry> systems_;
  std::vector<SceneSystem*> move_watchers_;  // systems owned by systems_
  SequenceId next_seq_ = 1;
  bool any_seq_ended_ = false;  // seqs_ holds ended entries to drop
  bool in_frame_ = false;
};

}  // namespace tw
