#pragma once
// Where the game's leaderboards live: reported scores and the lists the leaderboard screen shows
// go through this interface. Two implementations: the local board in the data directory
// (LocalLeaderboard.h), the default, and the cloud service's shared boards (RemoteLeaderboard.h),
// used when the game talks to a remote cloud (--cloud-url).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/DateTime.h"

namespace engine {

/// One line of a leaderboard as the screen shows it.
struct LeaderboardRow {
  /// 1 for the best score; equal scores share a rank.
  int64_t rank = 0;
  /// The player's display name (empty on the local board: every score is the player's own).
  std::string name;
  int64_t score = 0;
  /// When the score was made, when known.
  std::optional<DateTime> time;
};

/// The best scores of a board and the player's own place.
struct LeaderboardView {
  std::vector<LeaderboardRow> rows;
  /// The player's rank and best score, when the board knows them (the shared boards).
  std::optional<LeaderboardRow> own;
};

/// A place that keeps leaderboards.
class LeaderboardBackend {
 public:
  using PageCallback = std::function<void(const LeaderboardView&)>;
  using FailureCallback = std::function<void(const std::string&)>;
  virtual ~LeaderboardBackend() = default;
  /// Keeps a score on a board; no completion is reported back.
  virtual void Report(int64_t score, const std::string& board) = 0;
  /// The best `count` scores of a board and the player's own place when known: `done` runs on the main thread, at once
  /// or in a later frame, or `failed` with the reason.
  virtual void Top(const std::string& board, int64_t count, PageCallback done, FailureCallback failed) = 0;
  /// The implementation the settings of this run choose: the cloud service's when a remote cloud
  /// is configured, else the local one.
  static LeaderboardBackend& Current();
};

}  // namespace engine
