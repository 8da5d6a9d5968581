// Object identity and weak references. Every GameObject and Component has a unique 32-bit instance
// identity and a slot in a process-wide table; a Ref<T> is (slot, generation) and reads as gone as
// soon as the object is freed, so "if it still exists" is a cheap test that never dangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

using InstanceId = int32_t;

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  InstanceId GetInstanceID() const { return id_; }
  uint32_t refSlot() const { return slot_; }
  uint32_t refGeneration() const { return generation_; }

 private:
  InstanceId id_;
  uint32_t slot_;
  uint32_t generation_;
};

namespace detail {
Object* ResolveRef(uint32_t slot, uint32_t generation);
size_t LiveObjectCount();
// Slots the table holds (live or free): it grows by fixed steps with the most objects alive at
// once, so a long run reaches a plateau.
size_t RefSlotCapacity();
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit, like a pointer
    if (p) {
      slot_ = p->refSlot();
      generation_ = p->refGeneration();
    }
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  // The object, or nullptr once it has been freed.
  T* get() const { return static_cast<T*>(detail::ResolveRef(slot_, generation_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
  void Reset() { slot_ = generation_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0 never names a live object
};

}  // namespace eng
