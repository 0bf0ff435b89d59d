#pragma once
// Book-keeping both cloud clients share: each request gets an id and a deadline; its answer,
// handed in from any thread, is delivered on the main thread in step 2 of the next frame, unless
// the request timed out first (then its error callback has run with Timeout and the late answer
// is dropped) or the client is gone (then nothing runs).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/cloud/CloudClient.h"

namespace engine::cloud::detail {

/// The requests in flight of one client.
class PendingRequests {
 public:
  explicit PendingRequests(std::chrono::milliseconds timeout);
  ~PendingRequests();
  PendingRequests(const PendingRequests&) = delete;
  PendingRequests& operator=(const PendingRequests&) = delete;

  /// Registers a request (main thread) and traces it; returns its id.
  uint64_t Begin(const std::string& request, CloudClient::ErrorCallback onError,
                 nlohmann::ordered_json details = nlohmann::ordered_json::object());
  /// Hands in a success (any thread): `deliver` runs on the main thread unless the request has
  /// timed out or the client is gone.
  void Succeed(uint64_t id, std::function<void()> deliver);
  /// Hands in a failure (any thread): the request's error callback runs on the main thread.
  void Fail(uint64_t id, CloudError error);
  /// The time left before the request's deadline (zero when past or unknown).
  [[nodiscard]] std::chrono::milliseconds Remaining(uint64_t id) const;
  /// Fails every request past its deadline with Timeout (main thread; a frame hook calls it).
  void Poll();
  /// Number of requests without an answer yet.
  [[nodiscard]] size_t size() const;

 private:
  struct Entry {
    std::string request;
    CloudClient::ErrorCallback onError;
    std::chrono::steady_clock::time_point deadline;
  };
  struct Shared {
    mutable std::mutex mutex;
    std::map<uint64_t, Entry> entries;
  };
  void Post(uint64_t id, std::function<void(Entry&)> deliver);
  std::shared_ptr<Shared> shared_;
  std::chrono::milliseconds timeout_;
  uint64_t nextId_ = 1;
  std::string hookKey_;
};

}  // namespace engine::cloud::detail
