#pragma once
// Weak references. Every scene object and component registers in one slot table; a Ref holds
// {index, generation} and resolves at each use, so it reads as empty once its target is gone.
#include <cstdint>
#include <vector>

namespace tw {

class GameObject;

struct Handle {
  std::uint32_t index = 0;
  std::uint32_t gen = 0;  // 0 is the null handle
  bool operator==(const Handle&) const = default;
  explicit operator bool() const { return gen != 0; }
};

// Base of everything a Ref can point at.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

namespace registry {
Object* get(Handle h);
std::size_t live_count();
}  // namespace registry

// Type-erased part of a Ref, used by field lists (console, instantiate's remapping).
class RefBase {
 public:
  Handle handle() const { return h_; }
  void set_handle(Handle h) { h_ = h; }
  Object* object() const { return registry::get(h_); }

 protected:
  Handle h_;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                                      // NOLINT
  Ref(T* p) { h_ = p ? static_cast<const Object*>(p)->handle() : Handle{}; }  // NOLINT
  T* get() const { return static_cast<T*>(registry::get(h_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { h_ = {}; }
};

}  // namespace tw
