#pragma once
// One list of fields per component: the console reads and writes fields through it, the
// inspector shows them, and instantiate walks it to remap references inside a copy.
//
//   void fields(tw::Fields& f) override {
//     f.add("lives", lives);
//     f.add("playerState", playerState, {"Move", "Death", ...});
//     f.add("target", target);   // a Ref<...>
//     f.op("EndGame", [this] { EndGame(); });  // callable from the console
//     f.op("death", {tw::param_int("killSC"), tw::param_string("killMessage", "")},
//          [this](const tw::OpArgs& a) { death(a.get_int(0), a.get_string(1)); });
//   }
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/handle.hpp"
#include "platform/core/math.hpp"

namespace tw {

class GameObject;
class Component;

enum class FieldKind { Int, Float, Double, Bool, String, Vec2, Vec3, Color, Enum, Ref, RefList, Text };

// A list of references, seen without its element type.
class RefListView {
 public:
  virtual ~RefListView() = default;
  virtual std::size_t size() const = 0;
  virtual RefBase& at(std::size_t i) = 0;
};

// A parameter of an operation called with arguments (console: `call OBJECT COMP OP 2 "text"`).
// Kinds: Int, Float, Bool, String, Enum (by one of enum_names, or its index).
struct OpParam {
  const char* name = "";
  FieldKind kind = FieldKind::Int;
  std::vector<const char*> enum_names;
  // The text used when the argument is left out; nullptr: the argument must be given.
  // Optional parameters come after the required ones.
  const char* fallback = nullptr;
};

inline OpParam param_int(const char* n, const char* fallback = nullptr) { return {n, FieldKind::Int, {}, fallback}; }
inline OpParam param_float(const char* n, const char* fallback = nullptr) {
  return {n, FieldKind::Float, {}, fallback};
}
inline OpParam param_bool(const char* n, const char* fallback = nullptr) { return {n, FieldKind::Bool, {}, fallback}; }
inline OpParam param_string(const char* n, const char* fallback = nullptr) {
  return {n, FieldKind::String, {}, fallback};
}
inline OpParam param_enum(const char* n, std::vector<const char*> names, const char* fallback = nullptr) {
  return {n, FieldKind::Enum, std::move(names), fallback};
}

// The arguments of one call, already parsed to their parameters' kinds (an enum as its index).
// Reading an index that was not declared, or as another kind, is a programming error caught by
// the console's checks before the call, so the getters only read.
class OpArgs {
 public:
  struct Value {
    double number = 0;  // Int, Float, Bool (0/1), Enum (index)
    std::string text;   // String
  };
  std::vector<Value> values;
  int get_int(std::size_t i) const { return static_cast<int>(values.at(i).number); }
  float get_float(std::size_t i) const { return static_cast<float>(values.at(i).number); }
  bool get_bool(std::size_t i) const { return values.at(i).number != 0; }
  int get_enum(std::size_t i) const { return static_cast<int>(values.at(i).number); }
  const std::string& get_string(std::size_t i) const { return values.at(i).text; }
};

struct FieldRef {
  FieldKind kind;
  void* ptr = nullptr;
  // Enums: the names of values 0, 1, 2, ... and the size of the underlying integer.
  const char* const* enum_names = nullptr;
  int enum_count = 0;
  int enum_size = 0;
  // Refs: what the reference points at, for writing by name.
  bool ref_to_object = false;
  Object* (*resolve)(GameObject&) = nullptr;  // object -> the target on it (component or itself)
  RefListView* list = nullptr;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void visit(const char* name, const FieldRef& field) = 0;
  // An operation without arguments that the console may call.
  virtual void visit_op(const char* name, const std::function<void()>& op) {
    (void)name;
    (void)op;
  }
  // An operation that takes arguments.
  virtual void visit_op_args(const char* name, const std::vector<OpParam>& params,
                             const std::function<void(const OpArgs&)>& op) {
    (void)name;
    (void)params;
    (void)op;
  }
};

namespace detail {
template <class T>
Object* resolve_on(GameObject& go);
}

class Fields {
 public:
  explicit Fields(FieldVisitor& v) : v_(v) {}
  void add(const char* n, int& x) { v_.visit(n, {FieldKind::Int, &x}); }
  void add(const char* n, float& x) { v_.visit(n, {FieldKind::Float, &x}); }
  void add(const char* n, double& x) { v_.visit(n, {FieldKind::Double, &x}); }
  void add(const char* n, bool& x) { v_.visit(n, {FieldKind::Bool, &x}); }
  void add(const char* n, std::string& x) { v_.visit(n, {FieldKind::String, &x}); }
  void add(const char* n, Vec2& x) { v_.visit(n, {FieldKind::Vec2, &x}); }
  void add(const char* n, Vec3& x) { v_.visit(n, {FieldKind::Vec3, &x}); }
  void add(const char* n, Color& x) { v_.visit(n, {FieldKind::Color, &x}); }

  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  void add(const char* n, E& x, std::initializer_list<const char*> names) {
    FieldRef f{FieldKind::Enum, &x};
    f.enum_names = names.begin();
    f.enum_count = static_cast<int>(names.size());
    f.enum_size = static_cast<int>(sizeof(E));
    v_.visit(n, f);
  }

  template <class T>
  void add(const char* n, Ref<T>& r) {
    FieldRef f{FieldKind::Ref, static_cast<RefBase*>(&r)};
    f.ref_to_object = std::is_same_v<T, GameObject>;
    f.resolve = &detail::resolve_on<T>;
    v_.visit(n, f);
  }

  void op(const char* n, const std::function<void()>& fn) { v_.visit_op(n, fn); }
  void op(const char* n, const std::vector<OpParam>& params, const std::function<void(const OpArgs&)>& fn) {
    v_.visit_op_args(n, params, fn);
  }

  template <class T>
  void add(const char* n, std::vector<Ref<T>>& list) {
    struct View : RefListView {
      std::vector<Ref<T>>& l;
      explicit View(std::vector<Ref<T>>& x) : l(x) {}
      std::size_t size() const override { return l.size(); }
      RefBase& at(std::size_t i) override { return l[i]; }
    } view(list);
    FieldRef f{FieldKind::RefList, nullptr};
    f.ref_to_object = std::is_same_v<T, GameObject>;
    f.resolve = &detail::resolve_on<T>;
    f.list = &view;
    v_.visit(n, f);
  }

 private:
  FieldVisitor& v_;
};

// Text form of a field, as the console prints it; false if the text cannot be parsed.
std::string field_to_text(const FieldRef& f);
bool field_from_text(const FieldRef& f, const std::string& text, GameObject* context);

}  // namespace tw
