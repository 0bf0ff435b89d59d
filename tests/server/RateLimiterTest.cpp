// The login rate limits' buckets: a burst up to the limit, refilling at the limit per minute,
// one key never spending another's, and a bounded number of keys.
#include <gtest/gtest.h>

#include "server/RateLimiter.h"

namespace {

using server::RateLimiter;
using namespace std::chrono_literals;

TEST(RateLimiter, ABurstUpToTheLimitThenOneTokenPerShareOfAMinute) {
  RateLimiter limiter(3);
  auto t = RateLimiter::Clock::time_point() + 1h;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", t)) << i;
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t));
  EXPECT_TRUE(limiter.Allow("10.0.0.2", t)) << "another key has its own bucket";
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t + 19s));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", t + 20s));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t + 21s));
  // A long pause refills to the limit, not beyond.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", t + 1h)) << i;
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t + 1h));
}

TEST(RateLimiter, ZeroIsNoLimit) {
  RateLimiter limiter(0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.Allow("x"));
  EXPECT_EQ(limiter.size(), 0u);
}

TEST(RateLimiter, TheKeysKeptStayBounded) {
  RateLimiter limiter(2, 100);
  auto t = RateLimiter::Clock::time_point() + 1h;
  for (int i = 0; i < 1000; ++i) limiter.Allow("k" + std::to_string(i), t + std::chrono::milliseconds(i));
  EXPECT_LE(limiter.size(), 100u);
  // The newest keys are the ones kept: the last one is still spent.
  EXPECT_TRUE(limiter.Allow("k999", t + 1s));
  EXPECT_FALSE(limiter.Allow("k999", t + 1s));
}

}  // namespace
