#include "engine/core/Trace.h"

#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
struct State {
  std::FILE* file = nullptr;
  int logSink = 0;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(const nlohmann::ordered_json&)>>> listeners;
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
}  // namespace

bool Trace::Open(const std::string& path) {
  Close();
  st().file = std::fopen(path.c_str(), "w");
  if (!st().file) return false;
  EnsureLogSink();
  return true;
}

void Trace::Close() {
  if (st().file) {
    std::fclose(st().file);
    st().file = nullptr;
  }
  DropLogSinkIfUnused();
}

bool Trace::enabled() { return st().file || !st().listeners.empty(); }

void Trace::Emit(const std::string& type, nlohmann::ordered_json event) {
  if (!enabled() || st().emitting) return;
  st().emitting = true;
  nlohmann::ordered_json line = {{"frame", Time::frameCount}, {"type", type}};
  if (event.is_object())
    for (auto& [k, v] : event.items()) line[k] = v;
  if (st().file) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), st().file);
    std::fflush(st().file);
  }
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
  if (!st().state) return nlohmann::ordered_json::object();
  nlohmann::ordered_json j = st().state();
  return j.is_object() ? j : nlohmann::ordered_json::object();
}
}  // namespace engine
