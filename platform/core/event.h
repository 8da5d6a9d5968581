// Event<Args...>: handlers called in the order they were added. A handler is identified by its
// (object, member function) pair, so removing one that is absent is a no-op; a handler removed
// while the event is being raised is not called afterwards, and one added during a raise is
// first called by the next raise.
#pragma once

#include <cstring>
#include <deque>
#include <functional>

namespace eng {

template <class... Args>
class Event {
 public:
  template <class T>
  void Add(T* object, void (T::*member)(Args...)) {
    Entry e;
    e.object = object;
    e.key = KeyOf(member);
    e.call = [object, member](Args... a) { (object->*member)(a...); };
    handlers_.push_back(std::move(e));
  }
  template <class T>
  void Remove(T* object, void (T::*member)(Args...)) {
    Key k = KeyOf(member);
    for (auto& e : handlers_) {
      if (e.live && e.object == object && e.key == k) {
        Kill(e);
        return;
      }
    }
  }
  // Handlers keyed by an owner pointer only (lambdas): RemoveAll(owner) drops them.
  void Add(const void* owner, std::function<void(Args...)> fn) {
    Entry e;
    e.object = owner;
    e.call = std::move(fn);
    handlers_.push_back(std::move(e));
  }
  void RemoveAll(const void* owner) {
    for (auto& e : handlers_)
      if (e.live && e.object == owner) Kill(e);
  }
  void Raise(Args... args) {
    ++raising_;
    size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i)
      if (handlers_[i].live) handlers_[i].call(args...);
    if (--raising_ == 0 && dead_ > 0) Compact();
  }
  void Clear() {
    for (auto& e : handlers_) Kill(e);
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : handlers_) n += e.live;
    return n;
  }

 private:
  struct Key {
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const Key& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  struct Entry {
    const void* object = nullptr;
    Key key;
    std::function<void(Args...)> call;
    bool live = true;
  };
  template <class M>
  static Key KeyOf(M member) {
    static_assert(sizeof(M) <= sizeof(Key::bytes));
    Key k;
    std::memcpy(k.bytes, &member, sizeof(M));
    return k;
  }
  void Kill(Entry& e) {
    e.live = false;
    ++dead_;
    if (raising_ == 0) Compact();
  }
  void Compact() {
    std::erase_if(handlers_, [](const Entry& e) { return !e.live; });
    dead_ = 0;
  }

  // A deque keeps every entry in place while handlers are added, so a handler that adds others
  // during a raise keeps running from its own, still valid, storage.
  std::deque<Entry> handlers_;
  int raising_ = 0;
  int dead_ = 0;
};

}  // namespace eng
