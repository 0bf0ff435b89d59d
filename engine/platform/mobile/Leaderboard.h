#pragma once
// The game-services leaderboard screen of the mobile services, as an in-game list over the
// scene: the board's heading, its ten best scores with the day each was made (kept by
// Leaderboard, LocalLeaderboard.h) and a close button ("LeaderboardClose", which the back key
// taps), drawn through the dialog skin (Dialog.h). A scene change closes it.
#include <string>

namespace engine {

/// Shows a leaderboard.
class LeaderboardScreen {
 public:
  /// Rows shown.
  static constexpr size_t kShownEntries = 10;
  /// Shows the screen of a board over the current scene (replacing one shown).
  static void Show(const std::string& board);
  /// Whether the screen is shown.
  [[nodiscard]] static bool shown();
  /// Closes the screen.
  static void Close();
};

}  // namespace engine
