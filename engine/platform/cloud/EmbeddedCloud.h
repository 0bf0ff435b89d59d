#pragma once
// The embedded cloud back-end: the client interface served by a SQLite file (CloudDatabase) on a
// worker thread of its own, so that a busy or slow file never stalls a frame. The file is opened
// at the first request (without threads, on the page unless it is built with them, each request
// is carried out at once on the calling thread; its answer still comes in a later frame); a file that cannot be opened
// fails that request with ServiceUnavailable and is tried again at the next one. The writes asked before the client
// goes away are still carried out (with the login they need); logins and reads that no write follows are dropped.
// Operators change the same file with velmora-cloud.
//
// The client seeds the database's title data with its defaults when it first opens the file
// (CloudDatabase::SeedTitleData: only keys never seeded or cleared there, only where no value is
// set); a seeding that fails is tried again at the next request.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/cloud/CloudClient.h"
#include "engine/platform/cloud/CloudDatabase.h"
#include "engine/platform/cloud/PendingRequests.h"

namespace engine::cloud {

/// The client of the embedded back-end.
class EmbeddedCloudClient final : public CloudClient {
 public:
  /// A client of the database file at that path, whose title data start from `titleDefaults`.
  EmbeddedCloudClient(std::string databasePath, std::chrono::milliseconds timeout,
                      std::map<std::string, std::string> titleDefaults = {});
  /// Carries out the writes already asked (and what they need), then stops the worker; their
  /// answers are dropped.
  ~EmbeddedCloudClient() override;
  EmbeddedCloudClient(const EmbeddedCloudClient&) = delete;
  EmbeddedCloudClient& operator=(const EmbeddedCloudClient&) = delete;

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
  /// The database file.
  [[nodiscard]] const std::string& databasePath() const { return path_; }
  /// Whether each frame waits (at most the time-out) for the worker to carry out the requests
  /// made before it, so that their answers come in that frame (ClientSettings::answersNextFrame).
  void SetAnswersNextFrame(bool on) { answersNextFrame_ = on; }

 private:
  /// Runs a job on the worker with the open database (null, with the reason, when it cannot open).
  /// `writes`: the job changes what is stored (a login and reads do not need to be carried out
  /// when the client goes away with no write after them).
  void Enqueue(std::function<void(CloudDatabase*, const std::string&)> job, bool writes);
  void Work();
  // Waits, at most the time-out, until the worker has carried out every job given to it.
  void WaitForWorker();
  std::string path_;
  const std::map<std::string, std::string> titleDefaults_;
  const std::chrono::milliseconds timeout_;
  detail::PendingRequests pending_;
  std::string account_;  // main thread: the last login's answer
  bool answersNextFrame_ = false;
  std::string hookKey_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  struct Job {
    std::function<void()> run;
    bool writes = false;
  };
  std::deque<Job> jobs_;
  bool working_ = false;  // the worker is carrying out a job
  bool stop_ = false;
  // Worker only:
  std::unique_ptr<CloudDatabase> db_;
  bool seeded_ = false;
  std::string session_;
  std::thread worker_;
};

}  // namespace engine::cloud
