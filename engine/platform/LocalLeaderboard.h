#pragma once
// The mobile-services leaderboard, kept locally: every reported score is traced (type
// "leaderboard") and the best scores of each board are kept in DATA_DIR/leaderboard.json
// ({"Score": [best, second, ...]}, at most 100 per board, written atomically). A damaged file is
// kept aside (leaderboard.json.bad) and the boards start empty; one that cannot be read is left as
// it is, and no score is kept while it cannot.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Reports scores to named leaderboards.
class Leaderboard {
 public:
  static constexpr size_t kKeptPerBoard = 100;
  /// Reports a score to a board; no completion is reported back.
  static void ReportScore(int64_t score, const std::string& board);
  /// The best scores of a board, best first.
  [[nodiscard]] static std::vector<int64_t> Scores(const std::string& board);
};

}  // namespace engine
