#pragma once
// Identity of engine objects and the handles that refer to them across frames.
//
// Every GameObject and Component registers in one slot table. A Ref<T> keeps the slot index
// and the generation it saw; once the object is destroyed the slot's generation moves on and
// the handle reads as empty. Raw pointers are valid only within the current call.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

/// Slot index plus generation; {0, 0} is no object.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  [[nodiscard]] constexpr bool valid() const { return generation != 0; }
};

/// Base of everything the engine can hand out a Ref to. Not copyable or movable.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  /// The handle identity of this object.
  [[nodiscard]] ObjectId instanceId() const { return id_; }
  /// Whether Destroy was called on this object (it is gone at the end of the frame).
  [[nodiscard]] bool destroyPending() const { return destroyPending_; }

 private:
  friend class Engine;
  friend class GameObject;
  ObjectId id_;
  bool destroyPending_ = false;
};

/// The slot table behind every Ref.
class ObjectDB {
 public:
  /// The live object of that id, or null when it has been destroyed.
  [[nodiscard]] static Object* Resolve(ObjectId id) {
    if (id.index == 0 || id.index >= slotCount_) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  /// Number of live objects.
  [[nodiscard]] static size_t LiveCount();

 private:
  friend class Object;
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  // The slots (slot 0 is never used), read inline by every handle. Plain values set before anything
  // runs, and never freed, so that objects registering or leaving at any moment of the process (its
  // static set-up and tear-down included) find the table.
  static inline Slot* slots_ = nullptr;
  static inline uint32_t slotCount_ = 0, slotCapacity_ = 0;
};

/// A handle to an engine object that reads as empty once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->instanceId() : ObjectId{}) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The object, or null when it no longer exists.
  [[nodiscard]] T* get() const {
    Object* o = ObjectDB::Resolve(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  /// True while the object exists.
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  /// The identity the handle was made from.
  [[nodiscard]] ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

}  // namespace engine
