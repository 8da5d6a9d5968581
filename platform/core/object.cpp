#include "platform/core/object.h"

#include <array>
#include <memory>
#include <vector>

namespace eng {

namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// Slots live in fixed-size chunks: the table grows by one chunk when the live objects outgrow it,
// never by doubling, and no slot moves.
constexpr uint32_t kChunkBits = 10;
constexpr uint32_t kChunk = 1u << kChunkBits;
struct Registry {
  std::vector<std::unique_ptr<std::array<Slot, kChunk>>> chunks;
  uint32_t used = 1;  // slot 0 stays empty so a default Ref never resolves
  std::vector<uint32_t> free;
  InstanceId nextId = 1;
  size_t live = 0;

  Slot& At(uint32_t slot) { return (*chunks[slot >> kChunkBits])[slot & (kChunk - 1)]; }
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
    slot_ = r.used++;
    if ((slot_ >> kChunkBits) >= r.chunks.size()) {
      r.chunks.push_back(std::make_unique<std::array<Slot, kChunk>>());
      // The free list never holds more than every slot: sized with them, freeing never allocates.
      r.free.reserve(r.chunks.size() * kChunk);
    }
  }
  Slot& s = r.At(slot_);
  s.object = this;
  generation_ = s.generation;
  ++r.live;
}

Object::~Object() {
  Registry& r = Reg();
  Slot& s = r.At(slot_);
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  r.free.push_back(slot_);
  --r.live;
}

Object* detail::ResolveRef(uint32_t slot, uint32_t generation) {
  Registry& r = Reg();
  if (slot >= r.used) return nullptr;
  const Slot& s = r.At(slot);
  return s.generation == generation ? s.object : nullptr;
}

size_t detail::RefSlotCapacity() { return Reg().chunks.size() * kChunk; }

size_t detail::LiveObjectCount() { return Reg().live; }

}  // namespace eng
