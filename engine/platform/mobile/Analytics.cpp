#include "engine/platform/mobile/Analytics.h"

#include <cstdio>

#include "engine/core/RecentList.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace engine {
namespace {
std::vector<nlohmann::ordered_json>& events() {
  static std::vector<nlohmann::ordered_json> e;
  return e;
}
}  // namespace

void Analytics::LevelStart(int level) { Send("level_start", {{"level", level}}); }
void Analytics::LevelComplete(int level) { Send("level_complete", {{"level", level}}); }
void Analytics::LevelFail(int level) { Send("level_fail", {{"level", level}}); }

void Analytics::Send(const std::string& event, const nlohmann::ordered_json& params) {
  nlohmann::ordered_json e = {{"event", event}};
  if (params.is_object())
    for (auto& [k, v] : params.items()) e[k] = v;
  KeepRecent(events(), e, kKept);
  Record("analytics", "analytics.jsonl", e);
}

void Analytics::Record(const std::string& traceType, const std::string& fileName,
                       const nlohmann::ordered_json& record) {
  Trace::Emit(traceType, record);
  std::string path = Application::persistentDataPath() + "/" + fileName;
  (void)AppendToFile(path, record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

const std::vector<nlohmann::ordered_json>& Analytics::Events() { return events(); }

void Analytics::Reset() { events().clear(); }

}  // namespace engine
