/*
 * Keeps one token bucket per key under a single mutex: Allow finds or creates the bucket, refills
 * it from the elapsed time, then spends a token, and it calls Evict before adding a key to a full
 * map.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <vector>

namespace server {

RateLimiter::RateLimiter(double perMinute, size_t maxKeys)
    : perMinute_(perMinute), maxKeys_(std::max<size_t>(maxKeys, 2)) {}

bool RateLimiter::Allow(const std::string& key, Clock::time_point now) {
  if (perMinute_ <= 0) return true;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    // Evict runs before the insert, so it cannot erase the new entry; it relies on the lock taken
    // here.
    if (buckets_.size() >= maxKeys_) Evict(now);
    it = buckets_.emplace(key, Bucket{perMinute_, now}).first;
  }
  Bucket& b = it->second;
  double minutes = std::chrono::duration<double>(now - b.updated).count() / 60.0;
  // Callers read the clock before taking the lock, so `now` can be behind `updated`; the bucket
  // then stays as it is.
  if (minutes > 0) {
    b.tokens = std::min(perMinute_, b.tokens + minutes * perMinute_);
    b.updated = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

void RateLimiter::Evict(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    double minutes = std::chrono::duration<double>(now - entry.second.updated).count() / 60.0;
    // At 10 a minute, 4 tokens idle for 36 seconds count as 4 + 0.6 * 10 = 10: full, so forgetting
    // the bucket changes nothing.
    return entry.second.tokens + minutes * perMinute_ >= perMinute_;
  });
  if (buckets_.size() < maxKeys_) return;
  std::vector<Clock::time_point> times;
  times.reserve(buckets_.size());
  for (auto& [k, b] : buckets_) times.push_back(b.updated);
  auto middle = times.begin() + static_cast<long>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  Clock::time_point cut = *middle;
  std::erase_if(buckets_, [&](const auto& entry) { return entry.second.updated <= cut; });
}

size_t RateLimiter::size() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

}  // namespace server
