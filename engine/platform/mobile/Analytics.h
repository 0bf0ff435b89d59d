#pragma once
// The engine's analytics: the game's level events. Each event is traced (type "analytics"),
// appended as a JSON line to DATA_DIR/analytics.jsonl and the recent ones kept in memory for tests.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

/// Level and advert events of the game.
class Analytics {
 public:
  /// A level was started (the stage index).
  static void LevelStart(int level);
  /// A level was completed.
  static void LevelComplete(int level);
  /// A level was failed.
  static void LevelFail(int level);
  /// Any event with parameters: {"event": name, ...params}.
  static void Send(const std::string& event, const nlohmann::ordered_json& params = nlohmann::ordered_json::object());
  /// The events of this run, oldest first (the most recent kKept to 2 × kKept of them).
  [[nodiscard]] static const std::vector<nlohmann::ordered_json>& Events();
  /// Forgets the events of this run (tests).
  static void Reset();
  /// Traces a record under `traceType` and appends it as one JSON line to DATA_DIR/fileName
  /// (what every analytics stand-in writes).
  static void Record(const std::string& traceType, const std::string& fileName, const nlohmann::ordered_json& record);
  /// How many records a memory list keeps at least: a long session does not grow without bound.
  static constexpr size_t kKept = 2048;
};

}  // namespace engine
