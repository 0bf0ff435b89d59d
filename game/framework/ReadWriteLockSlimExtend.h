#pragma once
// Runs an action or a function under a reader-writer lock and leaves the lock on every path.
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace com::zorbel::vornaks {

/// Lock helpers over std::shared_mutex (static members only).
class ReadWriteLockSlimExtend {
 public:
  /// Runs `fn` holding the lock shared; returns what it returns.
  template <class Fn>
  static decltype(auto) PerformUsingReadLock(std::shared_mutex& lock, Fn&& fn) {
    std::shared_lock hold(lock);
    return std::forward<Fn>(fn)();
  }
  /// Runs `fn` holding the lock exclusively.
  template <class Fn>
  static decltype(auto) PerformUsingWriteLock(std::shared_mutex& lock, Fn&& fn) {
    std::unique_lock hold(lock);
    return std::forward<Fn>(fn)();
  }
  /// Runs `fn` in the upgradeable read mode. std::shared_mutex has no such mode, so this holds the
  /// lock exclusively: `fn` may read and write, and no other reader runs meanwhile.
  template <class Fn>
  static decltype(auto) PerformUsingUpgradeableReadLock(std::shared_mutex& lock, Fn&& fn) {
    std::unique_lock hold(lock);
    return std::forward<Fn>(fn)();
  }
};

}  // namespace com::zorbel::vornaks
