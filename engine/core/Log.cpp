/*
 * Sends a logged line first to standard error if its level is high enough, then to the run's log
 * file if one is open, and last to the registered sinks. The level methods all go through Write.
 * The file's state lives in one static LogFile, whose mutex is taken by Write, OpenFile, CloseFile
 * and filePath; its own methods expect the caller to hold it.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "engine/core/Time.h"

namespace engine {
namespace {
struct SinkEntry {
  int id;
  Log::Sink sink;
};
std::vector<SinkEntry>& Sinks() {
  static std::vector<SinkEntry> sinks;
  return sinks;
}
int g_nextId = 1;
bool g_console = true;
LogLevel g_consoleLevel = LogLevel::Warning;

constexpr std::string_view kTruncated = "log truncated\n";

// The run's log file: written line by line (each line one write, so a crash loses nothing that
// was logged), up to its size limit.
struct LogFile {
  std::mutex mutex;
  int fd = -1;
  std::string path;
  size_t written = 0;
  size_t maxBytes = 0;
  bool full = false;
  ~LogFile() {
    if (fd >= 0) ::close(fd);
  }
  // write may accept only part of the bytes, so the loop drops what was taken and offers the rest;
  // a call interrupted by a signal is repeated.
  void Put(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        full = true;  // a full or failing disk: stop trying
        return;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
      written += static_cast<size_t>(n);
    }
  }
  // Room for the 14-byte truncation note is kept free: with maxBytes 100, a 20-byte line still
  // fits after 66 bytes, but after 67 the note is written instead and full silences later lines.
  void Line(std::string_view line) {
    if (fd < 0 || full) return;
    if (written + line.size() + kTruncated.size() > maxBytes) {
      Put(kTruncated);
      full = true;
      return;
    }
    Put(line);
  }
};
LogFile& File() {
  static LogFile file;
  return file;
}

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  // The copy supplies the terminating zero that %s needs and a string_view does not promise.
  std::string line(text);
  if (g_console && level >= g_consoleLevel) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
  {
    // The lock ends with this block, so a sink may call filePath or CloseFile without blocking on
    // a mutex its own thread holds.
    LogFile& f = File();
    std::lock_guard lock(f.mutex);
    if (f.fd >= 0 && !f.full)
      f.Line("frame " + std::to_string(Time::frameCount) + " [" + LevelName(level) + "] " + line + "\n");
  }
  // Copy so a sink may add or remove sinks while being called.
  auto sinks = Sinks();
  for (auto& s : sinks) s.sink(level, line);
}

int Log::AddSink(Sink sink) {
  int id = g_nextId++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  std::erase_if(Sinks(), [id](const SinkEntry& s) { return s.id == id; });
}

void Log::SetConsole(bool on) { g_console = on; }

void Log::SetConsoleLevel(LogLevel lowest) { g_consoleLevel = lowest; }

bool Log::OpenFile(const std::string& path, LogFileOptions options) {
  // Runs before the lock below because it takes the same mutex, which is not recursive.
  CloseFile();
  const int keep = std::max(options.keep, 1);
  // Earlier runs move up one number; rename moves a link itself, never what it points to.
  for (int n = keep - 1; n >= 1; --n) {
    // Counting down vacates each name before it is needed: with keep 3, path.1 replaces path.2,
    // then path becomes path.1. A failed rename, as when no earlier file exists, is ignored.
    std::string from = n == 1 ? path : path + "." + std::to_string(n - 1);
    std::rename(from.c_str(), (path + "." + std::to_string(n)).c_str());
  }
  // With keep 1 the loop does nothing, and O_EXCL would refuse a name that still exists.
  if (keep == 1) ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  LogFile& f = File();
  std::lock_guard lock(f.mutex);
  f.fd = fd;
  f.path = path;
  f.written = 0;
  f.maxBytes = options.maxBytes;
  f.full = false;
  f.Line("velmora " VELMORA_VERSION " log of the run started " + LocalTimeText() + "\n");
  return true;
}

void Log::CloseFile() {
  LogFile& f = File();
  std::lock_guard lock(f.mutex);
  if (f.fd >= 0) ::close(f.fd);
  // A negative fd marks that no file is open, so Write skips the file until OpenFile succeeds.
  f.fd = -1;
  f.path.clear();
}

std::string Log::filePath() {
  LogFile& f = File();
  std::lock_guard lock(f.mutex);
  return f.path;
}

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the three enumerators.
  return "info";
}

}  // namespace engine
