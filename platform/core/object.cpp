#include "platform/core/object.h"

#include <vector>

namespace eng {

namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a default Ref never resolves
  std::vector<uint32_t> free;
  InstanceId nextId = 1;
  size_t live = 0;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Object::Object() {
  Registry& r = Reg();
  id_ = r.nextId++;
  if (!r.free.empty()) {
    slot_ = r.free.back();
    r.free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back(Slot{});
    // The free list never holds more than every slot: sized with them, freeing never allocates.
    if (r.free.capacity() < r.slots.capacity()) r.free.reserve(r.slots.capacity());
  }
  r.slots[slot_].object = this;
  generation_ = r.slots[slot_].generation;
  ++r.live;
}

Object::~Object() {
  Registry& r = Reg();
  Slot& s = r.slots[slot_];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  r.free.push_back(slot_);
  --r.live;
}

Object* detail::ResolveRef(uint32_t slot, uint32_t generation) {
  Registry& r = Reg();
  if (slot >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[slot];
  return s.generation == generation ? s.object : nullptr;
}

size_t detail::LiveObjectCount() { return Reg().live; }

}  // namespace eng
