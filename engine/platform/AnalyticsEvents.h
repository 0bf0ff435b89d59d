#pragma once
// The engine's analytics events (level start, complete, fail, rewarded-advert offer): each event
// is traced (type "analytics"), appended as a JSON line to DATA_DIR/analytics.jsonl and kept in
// memory for tests.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

/// Records analytics events.
class Analytics {
 public:
  /// Sends a named event with its parameters.
  static void Send(const std::string& name, nlohmann::ordered_json parameters = nlohmann::ordered_json::object());
  /// A rewarded advert was offered to the player at a placement.
  static void AdOffer(bool rewarded, const std::string& placement);
  /// Every event sent in this run, oldest first (name under "event", then the parameters).
  [[nodiscard]] static const std::vector<nlohmann::ordered_json>& events();
  /// Forgets the events kept in memory (a new engine run).
  static void Reset();
};

}  // namespace engine
