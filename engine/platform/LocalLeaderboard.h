#pragma once
// The mobile-services leaderboard, kept locally: every reported score is traced (type
// "leaderboard") and the best scores of each board are kept in DATA_DIR/leaderboard.json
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
  /// Reports a score to a board; no completion is reported back.
  static void ReportScore(int64_t score, const std::string& board);
  /// The best scores of a board, best first.
  [[nodiscard]] static std::vector<int64_t> Scores(const std::string& board);
  /// The best scores of a board with their dates, best first (the earlier of equal scores first).
  [[nodiscard]] static std::vector<LeaderboardEntry> Entries(const std::string& board);
};

}  // namespace engine
