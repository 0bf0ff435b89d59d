/*
 * Builds one flat JSON object per event and passes it to the trace, then to a bounded in-memory
 * list, then to an append-only file in the data directory.
 */
#include "engine/platform/AnalyticsEvents.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"

namespace engine {
namespace {

std::vector<nlohmann::ordered_json>& Store() {
  static std::vector<nlohmann::ordered_json> events;
  return events;
}

constexpr size_t kMaxKept = 10000;

}  // namespace

void Analytics::Send(const std::string& name, nlohmann::ordered_json parameters) {
  nlohmann::ordered_json event = {{"event", name}};
  if (parameters.is_object())
    for (auto& [k, v] : parameters.items()) event[k] = v;
  Trace::Emit("analytics", event);
  // Once 10000 events are held, later ones are missing from memory but are still traced and
  // written.
  if (Store().size() < kMaxKept) Store().push_back(event);
  // Opened anew for each event, so a changed data path applies from the next one; failure to open
  // only logs a warning.
  std::ofstream out(Application::persistentDataPath() + "/analytics.jsonl", std::ios::app);
  if (out)
    out << event.dump() << '\n';
  else
    Log::Warning("analytics: cannot append to " + Application::persistentDataPath() + "/analytics.jsonl");
}

void Analytics::AdOffer(bool rewarded, const std::string& placement) {
  Send("ad_offer", {{"rewarded", rewarded}, {"placement", placement}});
}

const std::vector<nlohmann::ordered_json>& Analytics::events() { return Store(); }

void Analytics::Reset() { Store().clear(); }

}  // namespace engine
