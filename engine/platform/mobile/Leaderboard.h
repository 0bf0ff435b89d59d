#pragma once
// The game-services leaderboard screen of the mobile services, as an in-game list over the
// scene: the board's heading, its ten best scores from the current leaderboard back-end
// (LeaderboardBackend.h: the local board with the day each score was made, or the cloud
// service's with the players' display names and the player's own rank, "Own"), and a close
// button ("LeaderboardClose", which the back key taps), drawn through the dialog skin (Dialog.h).
// Until the list has come a "Loading" line shows; a list that cannot be had says why there. The
// shown list is traced ("leaderboard_rows"). A scene change closes it.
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
