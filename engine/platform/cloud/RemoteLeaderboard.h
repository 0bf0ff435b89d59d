#pragma once
// The cloud service's shared leaderboards, reached through the game's logged-in HTTP cloud client
// (HttpCloudClient::Primary()): scores are submitted for the player's account and the screen
// shows every player's best scores with their display names and the player's own rank. A score
// reported, or a screen opened, before the login has succeeded is sent or filled once it has
// (the screen shows its "Loading" line until then).
#include "engine/platform/mobile/LeaderboardBackend.h"

namespace engine::cloud {

/// The leaderboards of the cloud service.
class RemoteLeaderboard final : public LeaderboardBackend {
 public:
  void Report(int64_t score, const std::string& board) override;
  void Top(const std::string& board, int64_t count, PageCallback done, FailureCallback failed) override;
};

}  // namespace engine::cloud
