/*
 * Keeps the one slot table behind Handle: constructing an Object claims a slot, destroying it
 * advances the slot's generation, and registry::get compares generations, so old handles resolve
 * to null.
 */
#include "platform/core/handle.hpp"

namespace tw {
namespace {
struct Slot {
  Object* ptr = nullptr;
  std::uint32_t gen = 1;
};
struct Table {
  std::vector<Slot> slots{1};  // slot 0 stays unused so index 0 never resolves
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

Object::Object() {
  Table& t = table();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  // Bound only after push_back, which can move the slots.
  Slot& s = t.slots[index];
  s.ptr = this;
  handle_ = {index, s.gen};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[handle_.index];
  s.ptr = nullptr;
  if (++s.gen == 0) s.gen = 1;  // a generation never returns to the null value
  // Once slot 5 has gone from generation 1 to 2, its next owner does not match an old {5, 1}.
  t.free.push_back(handle_.index);
  --t.live;
}

namespace registry {
Object* get(Handle h) {
  if (h.gen == 0) return nullptr;
  Table& t = table();
  if (h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.gen == h.gen ? s.ptr : nullptr;
}
std::size_t live_count() { return table().live; }
}  // namespace registry

}  // namespace tw
