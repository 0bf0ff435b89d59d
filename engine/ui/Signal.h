#pragma once
// Typed notifications (a button clicked, a value changed) whose connections can end with
// their owner.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

/// A list of handlers called in connection order by Invoke. A handler connected with an owner
/// is dropped once that object or component is destroyed. Handlers may connect and disconnect
/// while the signal is being invoked; such changes take effect from the next Invoke.
template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  /// Connects a handler; returns its connection id.
  int Connect(Slot slot) { return Add(std::move(slot), ObjectId{}); }
  /// Connects a handler that ends when the owner is destroyed.
  int Connect(const Object* owner, Slot slot) { return Add(std::move(slot), owner ? owner->instanceId() : ObjectId{}); }
  /// Removes one connection.
  void Disconnect(int id) {
    std::erase_if(slots_, [id](const Entry& e) { return e.id == id; });
  }
  /// Removes every connection.
  void DisconnectAll() { slots_.clear(); }
  /// The names game code knows: AddListener connects, RemoveAllListeners clears.
  int AddListener(Slot slot) { return Connect(std::move(slot)); }
  void RemoveAllListeners() { DisconnectAll(); }
  /// Calls every live handler with the arguments.
  void Invoke(Args... args) {
    std::erase_if(slots_, [](const Entry& e) { return e.owner.valid() && !ObjectDB::Resolve(e.owner); });
    auto copy = slots_;
    for (auto& e : copy)
      if (!e.owner.valid() || ObjectDB::Resolve(e.owner)) e.slot(args...);
  }
  /// Number of live connections.
  [[nodiscard]] size_t connectionCount() const {
    size_t n = 0;
    for (auto& e : slots_) n += !e.owner.valid() || ObjectDB::Resolve(e.owner);
    return n;
  }

 private:
  struct Entry {
    int id;
    ObjectId owner;
    Slot slot;
  };
  int Add(Slot slot, ObjectId owner) {
    slots_.push_back({nextId_, owner, std::move(slot)});
    return nextId_++;
  }
  std::vector<Entry> slots_;
  int nextId_ = 1;
};

}  // namespace engine
