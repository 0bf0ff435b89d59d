#pragma once
// The game-services leaderboards of the mobile services, kept on the device.
//
// Every reported score is kept in DATA_DIR/leaderboard.json under its board's name, best first
// (a tie keeps the earlier score first), at most kMaxEntries per board. The leaderboard screen
// is an in-game list over the scene: the board's name, the ten best scores with their dates,
// and a close button ("LeaderboardClose").
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/DateTime.h"

namespace engine::mobile {

/// One kept score.
struct LeaderboardEntry {
  int64_t score = 0;
  DateTime date;
};

/// The local leaderboards.
class Leaderboard {
 public:
  /// Scores kept per board.
  static constexpr size_t kMaxEntries = 100;
  /// Rows shown on the screen.
  static constexpr size_t kShownEntries = 10;
  /// Keeps a score on a board (stored at once).
  static void ReportScore(int64_t score, const std::string& board);
  /// The scores of a board, best first.
  [[nodiscard]] static std::vector<LeaderboardEntry> Scores(const std::string& board);
  /// Shows the leaderboard screen of a board over the current scene (replacing one shown).
  static void ShowLeaderboardUI(const std::string& board);
  /// Whether the leaderboard screen is shown.
  [[nodiscard]] static bool shown();
  /// Closes the leaderboard screen.
  static void Close();
};

}  // namespace engine::mobile
