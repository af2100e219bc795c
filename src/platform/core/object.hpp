#pragma once
// Scene objects and their components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.hpp"
#include "platform/core/handle.hpp"
#include "platform/core/sequence.hpp"
#include "platform/core/transform.hpp"

namespace tw {

class Scene;
class Component;
class Collider2D;
struct Collision2D;

// A scene object: name, tag, active flag, transform, ordered children and components.
// Owned by its scene; other code holds Ref<GameObject>, never a pointer across frames.
class GameObject : public Object {
 public:
  std::string name;
  std::string tag;  // free string; "" and "Untagged" both mean no tag

  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Activating runs the create step of components that never had it, then their enable
  // step; deactivating runs the disable step and ends the sequences of every component below.
  void set_active(bool active);

  bool compare_tag(std::string_view t) const;
  bool is_template() const { return template_; }
  // Marked for destruction at the end of the frame (still findable until then).
  bool destroying() const { return destroying_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  GameObject* find_child(std::string_view name) const;  // direct child, active or not
  void set_parent(GameObject* parent, bool world_position_stays = true);
  bool is_descendant_of(const GameObject& ancestor) const;

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_ && !template_) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (GameObject* ch : children_)
      if (T* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_ && !template_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (GameObject* ch : children_) ch->get_components_in_children<T>(out, include_inactive);
  }
  template <class T>
  T* get_component_in_parent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (T* t = g->get_component<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* find_component(std::string_view type_name) const;

 private:
  friend class Scene;
  friend class Component;
  void attach(std::unique_ptr<Component> c);
  void refresh_active(bool run_callbacks);

  Scene* scene_;
  Transform transform_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool template_ = false;
  bool destroying_ = false;
  bool in_scene_list_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Base of every behaviour. Subclasses declare TW_COMPONENT(ClassName) and override the steps
// they need. A component is copied by its copy constructor when its object is instantiated;
// Ref fields listed in fields() that point inside the copied hierarchy are then remapped.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  virtual const char* type_name() const = 0;
  virtual std::unique_ptr<Component> clone() const = 0;
  virtual void fields(Fields&) {}

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  Scene& scene() const { return owner_->scene(); }
  const std::string& name() const { return owner_->name; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  bool is_active_and_enabled() const { return enabled_ && owner_ && owner_->active_in_hierarchy() && !destroying_; }
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  bool destroying() const { return destroying_ || (owner_ && owner_->destroying()); }

  template <class T>
  T* get_component() const {
    return owner_->get_component<T>();
  }

  // Timed sequences on this component (see sequence.hpp). The first step runs now.
  SequenceId start_sequence(Sequence s);
  void stop_sequence(SequenceId id);
  void stop_all_sequences();

  // Lifecycle, called by the runtime.
  virtual void awake() {}  // created: at instantiation or scene load, before any start
  virtual void on_enable() {}
  virtual void start() {}  // once, before the first fixed step or update
  // The default steps do nothing and note that they were not overridden, so the frame stops
  // calling them on this component: an override must not call Component::update() or the like.
  virtual void fixed_update();
  virtual void update();
  virtual void late_update();  // after updates and sequences
  virtual void on_disable() {}
  virtual void on_destroy() {}
  // Marked for destruction (it, or its object or a parent): it still exists until the end of
  // the frame.
  virtual void on_destroy_marked() {}
  // A field was written through the field list (the console's set, a script): a component that
  // caches what its fields mean takes the new values in.
  virtual void on_validate() {}
  virtual void on_trigger_enter(Collider2D&) {}
  virtual void on_trigger_exit(Collider2D&) {}
  virtual void on_collision_enter(const Collision2D&) {}

 private:
  friend class GameObject;
  friend class Scene;
  static constexpr unsigned char kNoFixed = 1, kNoUpdate = 2, kNoLate = 4;
  // Recomputes runnable_ from the flags below and the owner's; called wherever one changes.
  void refresh_runnable();
  void note_not_overridden(unsigned char bit);

  GameObject* owner_ = nullptr;
  // Started, enabled, active in the hierarchy and not being destroyed: the per-frame passes
  // read this one byte beside the vtable pointer instead of the owner's flags.
  bool runnable_ = false;
  unsigned char not_overridden_ = 0;  // kNo* bits, set by the default steps
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroying_ = false;
  bool enable_called_ = false;  // on_enable ran without a matching on_disable
  std::size_t live_index_ = static_cast<std::size_t>(-1);
};

#define TW_COMPONENT(T)                                                                          \
 public:                                                                                         \
  static const char* static_type_name() { return #T; }                                           \
  const char* type_name() const override { return #T; }                                          \
  std::unique_ptr<::tw::Component> clone() const override { return std::make_unique<T>(*this); } \
                                                                                                 \
 private:

namespace detail {
template <class T>
Object* resolve_on(GameObject& go) {
  if constexpr (std::is_same_v<T, GameObject>) return &go;
  else return go.get_component<T>();
}
}  // namespace detail

}  // namespace tw
