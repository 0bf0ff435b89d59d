#include "app/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora {

DataDirLock::DataDirLock(const std::string& dataDir) {
  const std::string path = dataDir + "/velmora.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    problem_ = path + ": " + std::strerror(errno);
    return;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    busy_ = errno == EWOULDBLOCK;
    problem_ = path + ": " + std::strerror(errno);
    if (busy_) {  // the holder wrote its process id into the file
      char text[32] = {};
      ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
      std::string pid(text, n > 0 ? static_cast<size_t>(n) : 0);
      pid.erase(pid.find_last_not_of("\n") + 1);
      problem_ = pid.empty() ? "held by another process" : "held by process " + pid;
    }
    ::close(fd);
    return;
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // the lock holds all the same; only the id shown to a second start is missing
  }
  fd_ = fd;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file ends the lock
}

}  // namespace velmora
