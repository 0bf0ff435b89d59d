/*
 * Turns events into single JSON lines for one open file and for registered listeners, with all
 * state in one shared object. While either kind of receiver exists, a log sink feeds log messages
 * back in as "log" events: Open and AddListener install it, Close and RemoveListener drop it once
 * both are gone. The state provider stands apart, called only when State is asked.
 */
#include "engine/core/Trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
struct State {
  std::FILE* file = nullptr;
  std::string writeError;
  // Zero means that no sink is installed.
  int logSink = 0;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(const nlohmann::ordered_json&)>>> listeners;
  // True while Emit runs. An event raised meanwhile, such as a log line written by a listener, is
  // dropped, which prevents endless recursion.
  bool emitting = false;
  std::function<nlohmann::ordered_json()> state;
};
State& st() {
  static State s;
  return s;
}
void EnsureLogSink() {
  if (st().logSink) return;
  st().logSink = Log::AddSink([](LogLevel level, const std::string& text) {
    Trace::Emit("log", {{"level", Log::LevelName(level)}, {"text", text}});
  });
}
void DropLogSinkIfUnused() {
  if (!st().file && st().listeners.empty() && st().logSink) {
    Log::RemoveSink(st().logSink);
    st().logSink = 0;
  }
}

// Whether a freshly opened trace file takes a write, without leaving anything in it: a write of
// nothing finds a device that takes nothing (/dev/full); a regular file must also take one byte
// (a full disk, a file size limit), which is taken back at once.
bool Writable(std::FILE* file, std::string& error) {
  int fd = fileno(file);
  struct stat info {};
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // The probe goes straight to the descriptor, before stdio has buffered anything. ftruncate does
  // not move the file offset, so without the lseek the first real line would start at offset 1,
  // behind a zero byte.
  if (::write(fd, "", 0) < 0 ||
      (regular && (::write(fd, "\n", 1) != 1 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0))) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool Trace::Open(const std::string& path, std::string* error) {
  Close();
  // Cleared after Close, which may itself record an error for the previous file.
  st().writeError.clear();
  std::string why;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) why = std::strerror(errno);
  if (file && !Writable(file, why)) {
    std::fclose(file);
    file = nullptr;
  }
  if (!file) {
    if (error) *error = why;
    return false;
  }
  st().file = file;
  EnsureLogSink();
  return true;
}

void Trace::Close() {
  if (st().file) {
    // fclose flushes what is left and can fail, but an earlier error is kept because it is the
    // first cause.
    if (std::fclose(st().file) != 0 && st().writeError.empty()) st().writeError = std::strerror(errno);
    st().file = nullptr;
  }
  DropLogSinkIfUnused();
}

const std::string& Trace::WriteError() { return st().writeError; }

bool Trace::enabled() { return st().file || !st().listeners.empty(); }

void Trace::Emit(const std::string& type, nlohmann::ordered_json event) {
  if (!enabled() || st().emitting) return;
  st().emitting = true;
  // The ordered object keeps these two in front. An event field of the same name replaces the
  // value but not its position.
  nlohmann::ordered_json line = {{"frame", Time::frameCount}, {"type", type}};
  if (event.is_object())
    for (auto& [k, v] : event.items()) line[k] = v;
  if (st().file) {
    // Invalid UTF-8 is replaced instead of making dump throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    if (std::fwrite(text.data(), 1, text.size(), st().file) != text.size() || std::fflush(st().file) != 0) {
      // The rest of the run is not traced: a torn file would read as a complete one.
      st().writeError = std::strerror(errno);
      std::fclose(st().file);
      st().file = nullptr;
    }
  }
  // Iterates over a copy, so a listener may add or remove listeners; one removed during the loop
  // still gets this event.
  auto listeners = st().listeners;
  for (auto& [id, fn] : listeners) fn(line);
  st().emitting = false;
}

int Trace::AddListener(std::function<void(const nlohmann::ordered_json&)> listener) {
  int id = st().nextId++;
  st().listeners.emplace_back(id, std::move(listener));
  EnsureLogSink();
  return id;
}

void Trace::RemoveListener(int id) {
  std::erase_if(st().listeners, [id](auto& p) { return p.first == id; });
  DropLogSinkIfUnused();
}

}  // namespace engine

namespace engine {
void Trace::SetStateProvider(std::function<nlohmann::ordered_json()> provider) { st().state = std::move(provider); }
nlohmann::ordered_json Trace::State() {
  // A missing provider and a result that is not an object both give an empty object.
  if (!st().state) return nlohmann::ordered_json::object();
  nlohmann::ordered_json j = st().state();
  return j.is_object() ? j : nlohmann::ordered_json::object();
}
}  // namespace engine
