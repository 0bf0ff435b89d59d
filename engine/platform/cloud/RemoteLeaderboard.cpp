/*
 * Chooses between a local and a remote leaderboard, and carries out the remote calls through the
 * cloud client. Report and Top do no network work themselves: each passes a lambda to
 * WhenLoggedIn, and the answer comes back later through the callbacks it captured.
 */
#include "engine/platform/cloud/RemoteLeaderboard.h"

#include "engine/core/Log.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/cloud/HttpCloud.h"

namespace engine {

// The address setting is read on each call, so the result can differ between calls; both back-ends
// are constructed by the first call, whichever is returned.
LeaderboardBackend& LeaderboardBackend::Current() {
  static LocalLeaderboard local;
  static cloud::RemoteLeaderboard remote;
  if (cloud::Settings().baseUrl.empty()) return local;
  return remote;
}

namespace cloud {

void RemoteLeaderboard::Report(int64_t score, const std::string& board) {
  if (!HttpCloudClient::Primary())
    Log::Info("leaderboard: the score " + std::to_string(score) + " on " + board + " waits for the cloud login");
  HttpCloudClient::WhenLoggedIn([score, board](HttpCloudClient& client) {
    client.SubmitScore(
        {board, score, ""},
        [board](const SubmitResult& r) {
          Log::Info("leaderboard: " + board + ": best " + std::to_string(r.best) + ", rank " + std::to_string(r.rank));
        },
        [](const CloudError& e) { Log::Warning("leaderboard: " + e.GenerateErrorReport()); });
  });
}

void RemoteLeaderboard::Top(const std::string& board, int64_t count, PageCallback done, FailureCallback failed) {
  // The arguments are captured by value because the lambda can run after Top has returned.
  HttpCloudClient::WhenLoggedIn([board, count, done = std::move(done), failed](HttpCloudClient& client) {
    auto shown = [done](const LeaderboardPage& page) {
      LeaderboardView view;
      for (const LeaderboardEntry& e : page.entries) view.rows.push_back({e.rank, e.displayName, e.score, {}});
      // The own row is given an empty name, unlike the listed rows.
      if (page.own) view.own = LeaderboardRow{page.own->rank, "", page.own->score, {}};
      if (done) done(view);
    };
    client.GetLeaderboard(board, count, shown, [failed](const CloudError& e) {
      Log::Warning("leaderboard: " + e.GenerateErrorReport());
      if (failed) failed(e.errorMessage);
    });
  });
}

}  // namespace cloud
}  // namespace engine
