#include "engine/core/Log.h"

#include <cstdio>
#include <vector>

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
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  std::string line(text);
  if (g_console) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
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

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace engine
