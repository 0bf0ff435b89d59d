#include <gtest/gtest.h>

#include "engine/platform/mobile/Analytics.h"
#include "engine/testing/Harness.h"

namespace {

// A long session keeps a bounded number of events in memory, the most recent ones, in order.
TEST(Analytics, MemoryKeepsTheRecentEventsOfALongSession) {
  engine::testing::Harness h;
  engine::Analytics::Reset();
  const size_t sent = 5 * engine::Analytics::kKept + 7;
  for (size_t i = 0; i < sent; ++i) engine::Analytics::Send("tick", {{"n", i}});
  const auto& kept = engine::Analytics::Events();
  EXPECT_GE(kept.size(), engine::Analytics::kKept);
  EXPECT_LE(kept.size(), 2 * engine::Analytics::kKept);
  EXPECT_EQ(kept.back()["n"], sent - 1) << "the newest is kept";
  for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i]["n"], kept[i - 1]["n"].get<size_t>() + 1);
  engine::Analytics::Reset();
}

}  // namespace
