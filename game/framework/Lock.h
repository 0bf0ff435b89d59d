#pragma once
// Unique-id tokens (no locking involved).
#include <cstdint>
#include <functional>

/// A token with an id from a process-wide counter: 1, 2, ..., 2147483646, then 0, 1, ...
/// Tokens are equal when their ids are; as std::optional<Lock>, two absent tokens are equal too.
class Lock {
 public:
  /// The counter behind the ids (not synchronised: main thread only).
  static inline int32_t currentId = 0;

  /// A token with the next id.
  Lock();
  /// Same as the constructor.
  [[nodiscard]] static Lock Create() { return Lock(); }
  /// The token's id.
  [[nodiscard]] int32_t id() const { return _id; }
  bool operator==(const Lock& o) const { return _id == o._id; }

 private:
  int32_t _id;
};

/// Hash of a token: its id.
template <>
struct std::hash<Lock> {
  size_t operator()(const Lock& l) const noexcept { return static_cast<size_t>(l.id()); }
};
