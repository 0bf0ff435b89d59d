#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {
struct WriteFault {
  WriteStep step = WriteStep::Open;
  int error = 0;
};
WriteFault& fault() {
  static WriteFault f;
  return f;
}
// Whether the step is to fail now; sets errno as the failing call would.
bool Injected(WriteStep step) {
  if (fault().error == 0 || fault().step != step) return false;
  errno = fault().error;
  return true;
}

// Removes the temporary files of earlier writes of `name` whose process has gone (killed in the
// middle of a write), so that crashes do not pile them up beside the file.
void RemoveStaleTemporaries(const std::filesystem::path& dir, const std::string& name) {
  const std::string prefix = name + ".tmp.";
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (!file.starts_with(prefix)) continue;
    pid_t pid = 0;
    const char* digits = file.data() + prefix.size();
    auto r = std::from_chars(digits, file.data() + file.size(), pid);
    if (r.ec != std::errc() || r.ptr != file.data() + file.size() || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove(it->path(), ec), ec.clear();
  }
}
}  // namespace

void InjectWriteFault(WriteStep step, int error) { fault() = {step, error}; }

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return !ec && std::filesystem::is_directory(path, ec);
}

bool WriteFileAtomic(const std::string& path, std::string_view content) {
  std::filesystem::path target(path);
  std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string tmp = path + ".tmp." + std::to_string(::getpid());
  RemoveStaleTemporaries(dir, target.filename().string());
  int fd = Injected(WriteStep::Open) ? -1 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  const char* p = content.data();
  size_t left = content.size();
  bool ok = true;
  if (Injected(WriteStep::Write)) {  // a disk filling up mid-write: half goes out, then the error
    int error = errno;
    if (::write(fd, p, left / 2) < 0) error = errno;
    errno = error;
    ok = false;
  }
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  int err = errno;
  if (ok && (::fsync(fd) != 0 || Injected(WriteStep::Sync))) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && (Injected(WriteStep::Rename) || ::rename(tmp.c_str(), path.c_str()) != 0)) ok = false, err = errno;
  if (!ok) {
    ::unlink(tmp.c_str());
    Log::Error("cannot write " + path + ": " + std::strerror(err));
    return false;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::string> ReadFileBounded(const std::string& path, size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

}  // namespace engine
