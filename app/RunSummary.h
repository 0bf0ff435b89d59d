#pragma once
// The few lines the runner prints at the end of a run with --summary: the scenes the run
// reached, how each of the five duels went, the score, and where the saves, the log and the
// assets are. Gathered from the run's trace events as they happen.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora {

/// Listens to the trace from its creation on and tells what the run went through.
class RunSummary {
 public:
  RunSummary();
  ~RunSummary();
  RunSummary(const RunSummary&) = delete;
  RunSummary& operator=(const RunSummary&) = delete;
  /// The summary now; the score is the global state's, the saves those found in `dataDir`, and
  /// `logFile` the run's log file (empty: none was written).
  [[nodiscard]] std::string Text(const std::string& dataDir, const std::string& logFile) const;

 private:
  void Note(const nlohmann::ordered_json& event);
  struct Duel {
    int won = 0;
    int lost = 0;
  };
  int listener_ = 0;
  std::vector<std::string> scenes_;  // in the order first reached
  std::string scene_;                // the active one
  long long frame_ = 0;
  std::array<Duel, 5> duels_{};
};

}  // namespace velmora
