/*
 * Turns a component's fields into text and back, so that values can be shown and set by hand. Both
 * directions switch on the field's kind and cast its untyped pointer accordingly, so kind and
 * enum_size must match the real type behind it. References are written as object names and read by
 * looking up a path in the scene of the context object. Reading either stores a complete value and
 * returns true, or returns false and leaves the field as it was.
 */
#include "platform/core/fields.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/core/object.hpp"
#include "platform/core/scene.hpp"

namespace tw {

namespace {
// Seven significant digits hide float rounding: 0.1f widened to double is 0.10000000149, yet
// prints as "0.1". Doubles are cut the same way, so 1234567.89 prints as "1234568".
std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

// "(a, b, c)"; built by appending (GCC 12 warns falsely on chains of string additions).
std::string tuple_text(std::initializer_list<float> values) {
  std::string s = "(";
  bool first = true;
  for (float v : values) {
    if (!first) s.append(", ");
    s.append(num(v));
    first = false;
  }
  s.push_back(')');
  return s;
}

// The enum's own type is unknown here, so its byte size picks an integer of the same width; sizes
// other than 1, 2 and 8 are read as int.
int read_enum(const FieldRef& f) {
  switch (f.enum_size) {
    case 1: return *static_cast<const signed char*>(f.ptr);
    case 2: return *static_cast<const short*>(f.ptr);
    case 8: return static_cast<int>(*static_cast<const long long*>(f.ptr));
    default: return *static_cast<const int*>(f.ptr);
  }
}
// The width matters even more than when reading: too wide a store would overwrite the neighbouring
// member, too narrow a one would leave old bytes in the value.
void write_enum(const FieldRef& f, int v) {
  switch (f.enum_size) {
    case 1: *static_cast<signed char*>(f.ptr) = static_cast<signed char>(v); break;
    case 2: *static_cast<short*>(f.ptr) = static_cast<short>(v); break;
    case 8: *static_cast<long long*>(f.ptr) = v; break;
    default: *static_cast<int*>(f.ptr) = v; break;
  }
}

// A component is shown by its object's name, without its own type.
std::string ref_text(const RefBase& r) {
  Object* o = r.object();
  if (!o) return "null";
  if (auto* g = dynamic_cast<GameObject*>(o)) return g->name;
  if (auto* c = dynamic_cast<Component*>(o)) return c->game_object().name;
  return "?";
}

// Parses "(a, b, c)" or "a b c" into up to n floats; returns how many were read.
int parse_floats(const std::string& text, float* out, int n) {
  std::string s;
  for (char ch : text) s += (ch == '(' || ch == ')' || ch == ',') ? ' ' : ch;
  const char* p = s.c_str();
  int count = 0;
  while (count < n) {
    char* end = nullptr;
    float v = std::strtof(p, &end);
    // strtof leaves end at p when no number starts there, which ends the list early.
    if (end == p) break;
    out[count++] = v;
    p = end;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Leftover text turns the count into -1, which fails every caller's check. With n = 2, "1 2 3"
  // reads 1 and 2, stops at the 3 and is refused; "1 x" is refused too. Since out may already be
  // partly filled, callers pass a local array.
  if (*p != '\0') return -1;
  return count;
}

// Clearing a reference needs no context object, so it is handled first. Otherwise the path must
// lead to an object, and resolve, when set, must find the wanted target on it.
bool parse_ref(const FieldRef& f, RefBase& r, const std::string& text, GameObject* ctx) {
  if (text == "null" || text == "none") {
    r.set_handle({});
    return true;
  }
  if (!ctx) return false;
  GameObject* g = ctx->scene().find_path(text, true);
  if (!g) return false;
  Object* target = f.resolve ? f.resolve(*g) : g;
  if (!target) return false;
  r.set_handle(target->handle());
  return true;
}
}  // namespace

std::string field_to_text(const FieldRef& f) {
  switch (f.kind) {
    case FieldKind::Int: return std::to_string(*static_cast<const int*>(f.ptr));
    case FieldKind::Float: return num(*static_cast<const float*>(f.ptr));
    case FieldKind::Double: return num(*static_cast<const double*>(f.ptr));
    case FieldKind::Bool: return *static_cast<const bool*>(f.ptr) ? "true" : "false";
    case FieldKind::String: return "\"" + *static_cast<const std::string*>(f.ptr) + "\"";
    case FieldKind::Text: return *static_cast<const std::string*>(f.ptr);
    case FieldKind::Vec2: {
      auto v = *static_cast<const Vec2*>(f.ptr);
      return tuple_text({v.x, v.y});
    }
    case FieldKind::Vec3: {
      auto v = *static_cast<const Vec3*>(f.ptr);
      return tuple_text({v.x, v.y, v.z});
    }
    case FieldKind::Color: {
      auto c = *static_cast<const Color*>(f.ptr);
      return tuple_text({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Enum: {
      int v = read_enum(f);
      // The value is used directly as an index into the names, so they must be listed in value
      // order from 0. A value without a name prints as a number, which field_from_text accepts
      // back.
      if (v >= 0 && v < f.enum_count) return f.enum_names[v];
      return std::to_string(v);
    }
    case FieldKind::Ref: return ref_text(*static_cast<const RefBase*>(f.ptr));
    case FieldKind::RefList: {
      std::string s = "[";
      for (std::size_t i = 0; i < f.list->size(); ++i) {
        if (i) s += ", ";
        s += ref_text(f.list->at(i));
      }
      return s + "]";
    }
  }
  return "?";
}

bool field_from_text(const FieldRef& f, const std::string& raw, GameObject* ctx) {
  std::string text = raw;
  // One pair of quotes is removed for every kind, so "5" in quotes also sets an Int.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  char* end = nullptr;
  switch (f.kind) {
    case FieldKind::Int: {
      long v = std::strtol(text.c_str(), &end, 10);
      // The first test catches text with no number, the second anything after it: "12abc" and
      // "1.5" are both refused.
      if (end == text.c_str() || *end) return false;
      *static_cast<int*>(f.ptr) = static_cast<int>(v);
      return true;
    }
    case FieldKind::Float:
    case FieldKind::Double: {
      double v = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end) return false;
      if (f.kind == FieldKind::Float) *static_cast<float*>(f.ptr) = static_cast<float>(v);
      else *static_cast<double*>(f.ptr) = v;
      return true;
    }
    case FieldKind::Bool:
      if (text == "true" || text == "1") *static_cast<bool*>(f.ptr) = true;
      else if (text == "false" || text == "0") *static_cast<bool*>(f.ptr) = false;
      else return false;
      return true;
    case FieldKind::String:
    case FieldKind::Text: *static_cast<std::string*>(f.ptr) = text; return true;
    case FieldKind::Vec2: {
      float v[2] = {0, 0};
      if (parse_floats(text, v, 2) != 2) return false;
      *static_cast<Vec2*>(f.ptr) = {v[0], v[1]};
      return true;
    }
    case FieldKind::Vec3: {
      float v[3] = {0, 0, 0};
      int n = parse_floats(text, v, 3);
      // Two numbers are enough and z then becomes 0, not its previous value: "(3, 4)" stores (3,
      // 4, 0).
      if (n < 2) return false;
      *static_cast<Vec3*>(f.ptr) = {v[0], v[1], v[2]};
      return true;
    }
    case FieldKind::Color: {
      // Alpha may be left out and starts as 1, so "1 0 0" gives opaque red.
      float v[4] = {1, 1, 1, 1};
      int n = parse_floats(text, v, 4);
      if (n < 3) return false;
      *static_cast<Color*>(f.ptr) = {v[0], v[1], v[2], v[3]};
      return true;
    }
    case FieldKind::Enum: {
      // Names are tried before numbers, and the match is exact, including case.
      for (int i = 0; i < f.enum_count; ++i)
        if (text == f.enum_names[i]) {
          write_enum(f, i);
          return true;
        }
      long v = std::strtol(text.c_str(), &end, 10);
      if (end == text.c_str() || *end) return false;
      write_enum(f, static_cast<int>(v));
      return true;
    }
    case FieldKind::Ref: return parse_ref(f, *static_cast<RefBase*>(f.ptr), text, ctx);
    // Lists can be shown but not set from text.
    case FieldKind::RefList: return false;
  }
  return false;
}

}  // namespace tw
