#pragma once
// Rate limits kept in the memory of one server process: a token bucket per key (an address, a
// device id) that holds `perMinute` requests and refills at that rate. With several processes
// behind a load balancer each keeps its own buckets, so a client's real limit is the process
// count times this one. The number of buckets is bounded: when it reaches the cap, buckets that
// have refilled completely are forgotten, and if that frees nothing the oldest half goes.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

/// Token buckets by key.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  /// `perMinute` 0 turns the limit off.
  explicit RateLimiter(double perMinute, size_t maxKeys = 100000);
  /// Takes one token of the key's bucket at `now`; false when the bucket is empty.
  bool Allow(const std::string& key, Clock::time_point now = Clock::now());
  /// Buckets kept now.
  [[nodiscard]] size_t size() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  void Evict(Clock::time_point now);
  double perMinute_;
  size_t maxKeys_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
