#pragma once
// One game at a time on a data directory: two games on the same stores would each save over the
// other's values. The game holds an exclusive lock of DATA_DIR/velmora.lock while it runs (the
// lock goes with the process, also when it is killed); a second start finds it held and stops.
// On the page (DataDirLockBrowser.cpp) the lock is the browser's, taken by the page for its tab.
#include <string>

namespace velmora {

/// The lock of a data directory, held while the object lives.
class DataDirLock {
 public:
  /// Takes the lock of the directory (which must exist).
  explicit DataDirLock(const std::string& dataDir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  /// Whether this process (the page: this tab) holds the directory now.
  [[nodiscard]] bool held() const { return fd_ >= 0; }
  /// Whether another process holds it.
  [[nodiscard]] bool busy() const { return busy_; }
  /// Not held: why (the other process's id when it is busy).
  [[nodiscard]] const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string problem_;
};

}  // namespace velmora
