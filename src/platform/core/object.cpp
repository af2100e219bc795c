/*
 * Keeps the object tree, the cached active flags and the component lifecycle in step. Changes to
 * an object's active flag or parent go through refresh_active, which updates the flags from the
 * parent down and asks the scene to run the create, enable and disable steps. Attaching or
 * enabling a single component takes a shorter path with the same order: create first, then enable.
 * Templates stay inactive and run none of these steps.
 */
#include "platform/core/object.hpp"

#include <algorithm>

#include "platform/core/scene.hpp"

namespace tw {

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::compare_tag(std::string_view t) const {
  bool mine_empty = tag.empty() || tag == "Untagged";
  bool theirs_empty = t.empty() || t == "Untagged";
  // An untagged side matches only another untagged side, so "" equals "Untagged" but neither
  // equals a real tag.
  if (mine_empty || theirs_empty) return mine_empty && theirs_empty;
  return tag == t;
}

GameObject* GameObject::find_child(std::string_view n) const {
  for (GameObject* c : children_)
    if (c->name == n) return c;
  return nullptr;
}

bool GameObject::is_descendant_of(const GameObject& a) const {
  // The walk starts at this object, so an object counts as its own descendant.
  for (const GameObject* g = this; g; g = g->parent_)
    if (g == &a) return true;
  return false;
}

Component* GameObject::find_component(std::string_view type_name) const {
  for (const auto& c : components_)
    if (type_name == c->type_name()) return c.get();
  return nullptr;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_active(true);
}

// Recomputes the cached active-in-hierarchy flags below this object and runs the enable,
// disable and create steps where they changed.
void GameObject::refresh_active(bool run_callbacks) {
  // The parent's cached flag must already be up to date, which is why the recursion goes from
  // parent to child.
  bool now = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  if (template_) now = false;
  bool was = active_in_hierarchy_;
  active_in_hierarchy_ = now;
  // Runnable flags are refreshed before any callback, so callbacks see them agreeing with the new
  // active state.
  if (was != now)
    for (auto& c : components_) c->refresh_runnable();
  if (run_callbacks && was != now && scene_->loaded() && !template_) {
    if (now) {
      // Indexed, with the size read anew each time, because a create or enable step may add
      // components and so reallocate the list.
      for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.awoken_) scene_->awake_component(c);
        // Tested after the create step, which may itself have disabled or destroyed the component
        // or deactivated the object.
        if (c.enabled_ && !c.destroying_ && active_in_hierarchy_) scene_->enable_component(c);
      }
    } else {
      for (auto& c : components_) {
        scene_->disable_component(*c);
        scene_->stop_sequences_of(*c);
      }
    }
  }
  for (GameObject* ch : children_) ch->refresh_active(run_callbacks);
}

void GameObject::set_parent(GameObject* p, bool stays) {
  // Refusing a parent from below this object keeps the tree free of cycles, which the parent walks
  // and the recursion rely on to end.
  if (p == parent_ || p == this || (p && p->is_descendant_of(*this))) return;
  if (p && p->scene_ != scene_) return;
  // The world values are read before relinking, since afterwards they would be computed through
  // the new parent.
  Vec3 wpos = transform_.position();
  Vec3 weul = transform_.euler_angles();
  Vec3 wscale = transform_.lossy_scale();
  auto& old_list = parent_ ? parent_->children_ : scene_->roots_;
  // A template without a parent is not in the scene's root list, so there is nothing to remove.
  if (!template_ || parent_) old_list.erase(std::remove(old_list.begin(), old_list.end(), this), old_list.end());
  parent_ = p;
  if (p) p->children_.push_back(this);
  else if (!template_) scene_->roots_.push_back(this);
  if (p && p->template_ != template_) template_ = p->template_;
  if (stays) {
    transform_.set_position(wpos);
    transform_.set_euler_angles(weul);
    if (p) {
      Vec3 ps = p->transform_.lossy_scale();
      // Local scale is world scale over the parent's: 6 under a parent of 2 gives 3. An axis where
      // the parent's scale is 0 keeps the world value instead of dividing.
      auto div = [](float a, float b) { return b != 0 ? a / b : a; };
      transform_.set_local_scale({div(wscale.x, ps.x), div(wscale.y, ps.y), div(wscale.z, ps.z)});
    } else {
      transform_.set_local_scale(wscale);
    }
  }
  transform_.moved();  // a new parent places it anew, whatever its local values
  refresh_active(true);
}

// Takes ownership. The reference stays valid after the move because only the pointer moves, not
// the component. The owner is set before any lifecycle step, since component code reaches its
// object and scene through it.
void GameObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.owner_ = this;
  components_.push_back(std::move(c));
  if (template_) return;
  scene_->register_component(ref);
  if (scene_->loaded() && active_in_hierarchy_) {
    scene_->awake_component(ref);
    if (ref.enabled_ && !ref.destroying_ && active_in_hierarchy_ && !destroying_) scene_->enable_component(ref);
  }
}

Component::~Component() = default;

void Component::note_not_overridden(unsigned char bit) {
  // Each default step sets its own bit, so a component lacking fixed and late updates ends up with
  // 1 | 4 = 5.
  not_overridden_ |= bit;
  if (owner_) owner_->scene_->passes_dirty_ = true;
}
void Component::fixed_update() { note_not_overridden(kNoFixed); }
void Component::update() { note_not_overridden(kNoUpdate); }
void Component::late_update() { note_not_overridden(kNoLate); }

void Component::refresh_runnable() {
  // A component without an owner is never runnable.
  runnable_ = started_ && enabled_ && !destroying_ && owner_ && owner_->active_in_hierarchy_ && !owner_->destroying_;
}

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Comes before the early return, so the flag is also right for templates and scenes not yet
  // loaded.
  refresh_runnable();
  if (!owner_ || owner_->template_ || !owner_->scene_->loaded()) return;
  if (e) {
    if (owner_->active_in_hierarchy_) {
      if (!awoken_) owner_->scene_->awake_component(*this);
      owner_->scene_->enable_component(*this);
    }
  } else {
    owner_->scene_->disable_component(*this);
  }
}

// Sequences live in the scene, keyed to this component, so these three calls need an owner and
// cannot be used in a constructor.
SequenceId Component::start_sequence(Sequence s) { return owner_->scene().start_sequence(*this, std::move(s)); }
void Component::stop_sequence(SequenceId id) { owner_->scene().stop_sequence(id); }
void Component::stop_all_sequences() { owner_->scene().stop_sequences_of(*this); }

}  // namespace tw
