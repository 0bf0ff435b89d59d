#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace engine {
namespace {
struct Faults {
  WriteStep step = WriteStep::Open;
  int error = 0;
  std::map<std::string, int> reads;  // path -> error of its reads
};
Faults& faults() {
  static Faults f;
  return f;
}
// Whether the step is to fail now; sets errno as the failing call would.
bool Injected(WriteStep step) {
  if (faults().error == 0 || faults().step != step) return false;
  errno = faults().error;
  return true;
}
bool InjectedRead(const std::string& path) {
  auto it = faults().reads.find(path);
  if (it == faults().reads.end()) return false;
  errno = it->second;
  return true;
}

// Closes a descriptor at the end of the scope.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Removes the temporary files of earlier writes of `name` whose process has gone (killed in the
// middle of a write), so that crashes do not pile them up beside the file. Their names are
// name.tmp.PID.SUFFIX (name.tmp.PID from older versions).
void RemoveStaleTemporaries(const std::filesystem::path& dir, const std::string& name) {
  const std::string prefix = name + ".tmp.";
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (!file.starts_with(prefix)) continue;
    pid_t pid = 0;
    const char* end = file.data() + file.size();
    auto r = std::from_chars(file.data() + prefix.size(), end, pid);
    if (r.ec != std::errc() || (r.ptr != end && *r.ptr != '.') || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove(it->path(), ec), ec.clear();
  }
}

// Creates a new temporary file beside `path` under a name nobody else holds: created exclusively,
// so that nothing planted there (a file, a link to elsewhere) is ever opened. -1 (errno set) when
// it cannot.
int CreateTemporary(const std::string& path, std::string& tmp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned suffix = ++counter;
    unsigned noise = 0;
    if (::getentropy(&noise, sizeof noise) == 0) suffix ^= noise;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", suffix);
    tmp = path + ".tmp." + std::to_string(::getpid()) + "." + hex;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory, not a regular file";
  if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  return "not a regular file";
}

// The one reader of whole files: never blocks on what is not a regular file and refuses it.
StoreFile ReadWhole(const std::string& path, size_t maxBytes, bool followLinks) {
  StoreFile out;
  auto fail = [&](StoreFile::State state, std::string problem) {
    out.state = state;
    out.problem = std::move(problem);
    out.content.clear();
    return out;
  };
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW))};
  if (f.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return out;  // Missing
    if (errno == ELOOP && !followLinks) return fail(StoreFile::State::Unreadable, "a link, not a regular file");
    return fail(StoreFile::State::Unreadable, std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return fail(StoreFile::State::Unreadable, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(StoreFile::State::Unreadable, KindOf(st.st_mode));
  if (static_cast<uintmax_t>(st.st_size) > maxBytes)
    return fail(StoreFile::State::TooLarge,
                std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " read");
  if (InjectedRead(path)) return fail(StoreFile::State::Unreadable, std::strerror(errno));
  out.content.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.content.size()) {
    ssize_t n = ::read(f.fd, out.content.data() + got, out.content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(StoreFile::State::Unreadable, std::strerror(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.content.resize(got);
  out.state = StoreFile::State::Read;
  return out;
}

std::string DamagedName(const std::string& path, int copy) {
  return copy == 0 ? path + ".bad" : path + ".bad." + std::to_string(copy);
}

// Renames without replacing an existing target; false (errno set) when it cannot.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  struct stat st {};  // a file system without the flag: check first (not atomic, but nothing lost)
  if (::lstat(to.c_str(), &st) == 0) return errno = EEXIST, false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}
}  // namespace

void InjectWriteFault(WriteStep step, int error) {
  faults().step = step;
  faults().error = error;
}

void InjectReadFault(const std::string& path, int error) {
  if (error == 0)
    faults().reads.erase(path);
  else
    faults().reads[path] = error;
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return !ec && std::filesystem::is_directory(path, ec);
}

bool WriteFileAtomic(const std::string& path, std::string_view content) {
  std::filesystem::path target(path);
  std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  RemoveStaleTemporaries(dir, target.filename().string());
  std::string tmp;
  int fd = Injected(WriteStep::Open) ? -1 : CreateTemporary(path, tmp);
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
  Storage::Changed();
  return true;
}

bool AppendToFile(const std::string& path, std::string_view content) {
  Fd f{::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644)};
  struct stat st {};
  if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  while (!content.empty()) {
    ssize_t n = ::write(f.fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::optional<std::string> ReadFileBounded(const std::string& path, size_t maxBytes) {
  StoreFile f = ReadWhole(path, maxBytes, true);
  if (f.state != StoreFile::State::Read) return std::nullopt;
  return std::move(f.content);
}

StoreFile ReadStoreFile(const std::string& path, size_t maxBytes) { return ReadWhole(path, maxBytes, false); }

bool KeepDamagedCopy(const std::string& path) {
  // The copies move on by one, the oldest replaced; no other move replaces anything, so a move
  // that fails stops the rest, and the file stays where it is rather than take a copy's place.
  for (int copy = kKeptDamagedCopies - 1; copy > 0; --copy) {
    const std::string from = DamagedName(path, copy - 1), to = DamagedName(path, copy);
    bool moved = copy == kKeptDamagedCopies - 1 ? ::rename(from.c_str(), to.c_str()) == 0 : RenameNoReplace(from, to);
    if (!moved && errno != ENOENT) break;
  }
  if (RenameNoReplace(path, DamagedName(path, 0))) return true;
  Log::Error("cannot keep " + path + " as " + DamagedName(path, 0) + ": " + std::strerror(errno));
  return false;
}

void LogUnreadableStore(const std::string& tag, const std::string& path, const std::string& problem) {
  Log::Error(tag + ": cannot read " + path + " (" + problem + "); it is left as it is and not written in this run");
}

bool SetDamagedStoreAside(const std::string& tag, const std::string& path, const std::string& problem) {
  if (!KeepDamagedCopy(path)) {
    Log::Error(tag + ": " + path + " is damaged (" + problem +
               ") and cannot be kept aside; it is left as it is and not written in this run");
    return false;
  }
  Log::Error(tag + ": " + path + " is damaged (" + problem + "); kept as " +
             std::filesystem::path(path).filename().string() + ".bad, starting empty");
  return true;
}

}  // namespace engine
