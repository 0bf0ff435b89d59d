#pragma once
// The cloud client of a remote service over HTTP: the protocol of Protocol.h, JSON requests to a
// base URL, sent one at a time in the order they were made, through the engine's HTTP layer
// (engine::http: libcurl on the desktop, the browser's fetch on the page), driven from the frame
// loop. After a login every request carries "Authorization: Bearer <sessionTicket>". Connections
// have a connect and a total time-out, answers a size cap (1 MiB); only http and https are spoken,
// redirects are not followed. An answer that is not what the protocol promises fails with
// MalformedAnswer; a refusal fails with the kind its status tells.
//
// Besides the client interface it submits scores to the service's leaderboards and reads them,
// for the logged-in account. The client that logged in last (and still exists) is the primary
// one, which the remote leaderboard (RemoteLeaderboard.h) goes through; what it asks before the
// first login waits for it.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/cloud/CloudClient.h"
#include "engine/platform/cloud/PendingRequests.h"
#include "engine/platform/http/Http.h"

namespace engine::cloud {

/// The client of a remote cloud service.
class HttpCloudClient final : public CloudClient {
 public:
  /// Largest answer body accepted.
  static constexpr size_t kMaxAnswerBytes = 1u << 20;
  /// A client of the service at that base URL ("http://127.0.0.1:8080/api").
  HttpCloudClient(std::string baseUrl, std::chrono::milliseconds timeout);
  /// Cancels the transfer in flight; answers not yet delivered are dropped.
  ~HttpCloudClient() override;
  HttpCloudClient(const HttpCloudClient&) = delete;
  HttpCloudClient& operator=(const HttpCloudClient&) = delete;

  void LoginWithAndroidDeviceID(const LoginRequest& request, std::function<void(const LoginResult&)> onSuccess,
                                ErrorCallback onError) override;
  void UpdateUserData(const std::map<std::string, std::string>& data, std::function<void()> onSuccess,
                      ErrorCallback onError) override;
  void GetUserData(const std::vector<std::string>& keys, std::function<void(const GetUserDataResult&)> onSuccess,
                   ErrorCallback onError) override;
  void GetTitleData(const std::vector<std::string>& keys,
                    std::function<void(const std::map<std::string, std::string>&)> onSuccess,
                    ErrorCallback onError) override;
  [[nodiscard]] std::string accountId() const override { return account_; }

  /// Submits a score for the logged-in account; the answer holds its best score and rank.
  void SubmitScore(const ScoreSubmission& submission, std::function<void(const SubmitResult&)> onSuccess,
                   ErrorCallback onError);
  /// Reads the best `count` scores of a board and the account's own place.
  void GetLeaderboard(const std::string& board, int64_t count, std::function<void(const LeaderboardPage&)> onSuccess,
                      ErrorCallback onError);
  /// The client that logged in last and still exists (main thread); null before any login.
  [[nodiscard]] static HttpCloudClient* Primary();
  /// Runs a task with the primary client: at once when there is one, else after the next
  /// successful login (main thread). At most kMaxWaitingTasks wait; older ones are dropped.
  static void WhenLoggedIn(std::function<void(HttpCloudClient&)> task);
  static constexpr size_t kMaxWaitingTasks = 64;

 private:
  struct Job {
    uint64_t id;
    std::string path;
    nlohmann::json body;
    /// Reads a 200 answer: an empty string when it fits the protocol, else what is wrong.
    std::function<std::string(const nlohmann::json&)> accept;
  };
  struct Transfer;
  void Enqueue(Job job);
  void StartNext();
  void Finish(const http::Response& response);
  std::string baseUrl_;
  detail::PendingRequests pending_;
  std::string account_;
  std::string session_;
  std::deque<Job> queue_;
  std::unique_ptr<Transfer> transfer_;
  /// False once the client is gone: an answer that arrives later is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine::cloud
