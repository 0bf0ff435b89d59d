#pragma once
// The mobile-services leaderboard. Every reported score is traced (type "leaderboard") and goes
// to the current leaderboard back-end (LeaderboardBackend.h). The local back-end keeps the best
// scores of each board in DATA_DIR/leaderboard.json
// ({"Score": [{"score": best, "time": micros}, ...]}, at most 100 per board, written
// atomically). "time" is when the score was reported (microseconds since 1970, UTC); a bare
// number, as earlier versions kept them, reads as a score without a date. A damaged file is kept
// aside (leaderboard.json.bad) and the boards start empty; one that cannot be read is left as it
// is, and no score is kept while it cannot.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/DateTime.h"
#include "engine/platform/mobile/LeaderboardBackend.h"

namespace engine {

/// One kept score.
struct LeaderboardEntry {
  int64_t score = 0;
  /// When it was reported (none for scores kept before dates were).
  std::optional<DateTime> time;
};

/// Reports scores to named leaderboards.
class Leaderboard {
 public:
  static constexpr size_t kKeptPerBoard = 100;
  /// Reports a score to a board of the current back-end; no completion is reported back.
  static void ReportScore(int64_t score, const std::string& board);
  /// The best scores of a board, best first.
  [[nodiscard]] static std::vector<int64_t> Scores(const std::string& board);
  /// The best scores of a board with their dates, best first (the earlier of equal scores first).
  [[nodiscard]] static std::vector<LeaderboardEntry> Entries(const std::string& board);
};

/// The boards kept in the data directory.
class LocalLeaderboard final : public LeaderboardBackend {
 public:
  void Report(int64_t score, const std::string& board) override;
  /// Answers at once, with the scores' dates; there is no own place.
  void Top(const std::string& board, int64_t count, PageCallback done, FailureCallback failed) override;
};

}  // namespace engine
