/*
 * Sends far more analytics events and shares than memory keeps, then checks that the newest remain
 * in order within fixed bounds. Both lists are static, so each test resets its own before and
 * after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/Application.h"
#include "engine/platform/mobile/Analytics.h"
#include "engine/platform/mobile/MobileServices.h"
#include "engine/testing/Harness.h"

namespace {

// A long session keeps a bounded number of events in memory, the most recent ones, in order.
TEST(Analytics, MemoryKeepsTheRecentEventsOfALongSession) {
  engine::testing::Harness h;
  engine::Analytics::Reset();
  // Well past the upper bound of twice kKept, so old events must have been dropped.
  const size_t sent = 5 * engine::Analytics::kKept + 7;
  for (size_t i = 0; i < sent; ++i) engine::Analytics::Send("tick", {{"n", i}});
  const auto& kept = engine::Analytics::Events();
  // Any size from kKept to twice kKept is accepted, which leaves room for dropping old events in
  // batches.
  EXPECT_GE(kept.size(), engine::Analytics::kKept);
  EXPECT_LE(kept.size(), 2 * engine::Analytics::kKept);
  EXPECT_EQ(kept.back()["n"], sent - 1) << "the newest is kept";
  for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i]["n"], kept[i - 1]["n"].get<size_t>() + 1);
  engine::Analytics::Reset();
}

// The share sheet too: the recent shares stay in memory, while every one still gets its own
// numbered record file.
TEST(MobileServices, MemoryKeepsTheRecentSharesOfALongSession) {
  engine::testing::Harness h;
  engine::MobileServices::Reset();
  const size_t sent = 5 * engine::MobileServices::kKept + 7;
  for (size_t i = 0; i < sent; ++i) ASSERT_TRUE(engine::MobileServices::ShareImage("", std::to_string(i), ""));
  const auto& kept = engine::MobileServices::Shares();
  EXPECT_GE(kept.size(), engine::MobileServices::kKept);
  EXPECT_LE(kept.size(), 2 * engine::MobileServices::kKept);
  // With 57 sent and 10 kept, entry 0 must be "47" and entry 9 "56".
  for (size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(kept[k].message, std::to_string(sent - kept.size() + k));
  std::string dir = engine::Application::persistentDataPath() + "/share/";
  EXPECT_TRUE(std::filesystem::exists(dir + "share-1.json"));
  // Files count from 1 and messages from 0, so the last file holds sent - 1.
  std::ifstream last(dir + "share-" + std::to_string(sent) + ".json");
  std::stringstream text;
  text << last.rdbuf();
  EXPECT_NE(text.str().find("\"message\": \"" + std::to_string(sent - 1) + "\""), std::string::npos) << text.str();
  EXPECT_FALSE(std::filesystem::exists(dir + "share-" + std::to_string(sent + 1) + ".json"));
  engine::MobileServices::Reset();
}

}  // namespace
