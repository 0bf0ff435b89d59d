/*
 * Checks the kept scores and the score screen against a real data directory. Scores go in through
 * ReportScore or a hand-written leaderboard.json, and come back through Scores, Entries or the
 * labels on the screen. Start replaces the Harness but keeps the directory, so what a test reads
 * after it must have come from disk. The screen tests step a frame after Show, and again after the
 * input that closes it, before they look for objects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/mobile/Leaderboard.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

struct LeaderboardFixture : ::testing::Test {
  engine::testing::TempDir dir;
  std::unique_ptr<engine::testing::Harness> h;
  void SetUp() override { Start(); }
  // Ends the run while its data directory still exists.
  void TearDown() override { h.reset(); }
  // A new run on the same data directory.
  void Start() {
    // The old harness has to go first: assigning the new one directly would build it while the old
    // one still runs on the same directory.
    h.reset();
    h = std::make_unique<engine::testing::Harness>(engine::testing::Harness::Options{.dataDir = dir.path()});
  }
  static std::string LabelText(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<Text>()->text : "<none>";
  }
};

TEST_F(LeaderboardFixture, ScoresAreKeptBestFirstPerBoardAcrossRuns) {
  // Out of order and with 1200 twice, so both the sorting and the keeping of equal scores show.
  for (int64_t s : {300, 1200, 50, 1200}) Leaderboard::ReportScore(s, "Score");
  Leaderboard::ReportScore(7, "Other");
  Start();
  EXPECT_EQ(Leaderboard::Scores("Score"), (std::vector<int64_t>{1200, 1200, 300, 50}));
  EXPECT_EQ(Leaderboard::Scores("Other"), (std::vector<int64_t>{7}));
  EXPECT_TRUE(Leaderboard::Scores("Nobody").empty());
}

TEST_F(LeaderboardFixture, ABoardKeepsOnlyItsBestScores) {
  const auto kept = static_cast<int64_t>(Leaderboard::kKeptPerBoard);
  // Rising scores make each report the new best, so the five lowest, 1 to 5, are pushed out and 6
  // is left at the end, whatever the size of the board.
  for (int64_t s = 1; s <= kept + 5; ++s) Leaderboard::ReportScore(s, "Score");
  auto scores = Leaderboard::Scores("Score");
  // Stops the test here on a wrong size, since front and back on an empty vector are undefined.
  ASSERT_EQ(scores.size(), Leaderboard::kKeptPerBoard);
  EXPECT_EQ(scores.front(), kept + 5);
  EXPECT_EQ(scores.back(), 6);
}

TEST_F(LeaderboardFixture, ADamagedFileReadsAsEmptyAndIsReplaced) {
  // The unnamed stream closes at the end of the statement, so the text is on disk before the next
  // line reads.
  std::ofstream(dir.path() + "/leaderboard.json") << "[not json";
  EXPECT_TRUE(Leaderboard::Scores("Score").empty());
  Leaderboard::ReportScore(10, "Score");
  EXPECT_EQ(Leaderboard::Scores("Score"), (std::vector<int64_t>{10}));
}

// Each score keeps the day it was made; a board kept before scores had days still reads, its old
// scores without a day, and a new report keeps them.
TEST_F(LeaderboardFixture, EachScoreKeepsItsDayAndABoardOfBareScoresStillReads) {
  std::ofstream(dir.path() + "/leaderboard.json") << R"({"Score": [1200, 300], "Other": [7]})";
  const int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC
  // kNow needs no capture because it is a compile-time constant. Both reports below get this one
  // time.
  DateTime::SetClock([] { return DateTime::FromUnixMicros(kNow * 1000000); });
  Leaderboard::ReportScore(500, "Score");
  Leaderboard::ReportScore(1200, "Score");
  DateTime::SetClock(nullptr);
  Start();
  auto entries = Leaderboard::Entries("Score");
  ASSERT_EQ(entries.size(), 4u);
  // The flag says whether the entry has a time. The old 1200 has none and the new 1200 has one, so
  // the pair shows which of two equal scores comes first.
  const std::pair<int64_t, bool> want[] = {{1200, false}, {1200, true}, {500, true}, {300, false}};
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].score, want[i].first);
    ASSERT_EQ(entries[i].time.has_value(), want[i].second) << "the earlier of equal scores ranks first";
    if (entries[i].time) {
      EXPECT_EQ(entries[i].time->unixMicros(), kNow * 1000000);
    }
  }
  EXPECT_EQ(Leaderboard::Scores("Score"), (std::vector<int64_t>{1200, 1200, 500, 300}));
  EXPECT_EQ(Leaderboard::Scores("Other"), (std::vector<int64_t>{7})) << "other boards stay as they were";

  // The screen shows the day beside a dated score only (the plain look: year-month-day, local).
  engine::testing::ScopedTimeZone utc("UTC");
  LeaderboardScreen::Show("Score");
  h->Step();
  EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Row1Score"), "1200");
  EXPECT_EQ(GameObject::Find("LeaderboardScreen/Panel/Row1Date"), nullptr);
  // 22:13:20 UTC is still the 14th, but two hours further east it would be the 15th, so the zone
  // is pinned above.
  EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Row2Date"), "2023-11-14");
  EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Row3Date"), "2023-11-14");
  EXPECT_EQ(GameObject::Find("LeaderboardScreen/Panel/Row4Date"), nullptr);
}

TEST_F(LeaderboardFixture, TheBackKeyClosesTheScreen) {
  Leaderboard::ReportScore(10, "Score");
  LeaderboardScreen::Show("Score");
  h->Step();
  ASSERT_TRUE(LeaderboardScreen::shown());
  Input::FeedKeyDown(KeyCode::Escape);
  h->Step(2);
  EXPECT_FALSE(LeaderboardScreen::shown());
  EXPECT_EQ(GameObject::Find("LeaderboardScreen"), nullptr);
}

// Covers an empty board, a short one, and one with more scores than rows: of 1 to 12 reported, the
// rows run from 12 down to 3.
TEST_F(LeaderboardFixture, TheScreenListsTheTenBestScoresAndCloses) {
  struct Case {
    std::vector<int64_t> reported;
    std::vector<std::string> rows;  // the scores shown, top down
  } cases[] = {
      {{}, {}},
      {{10, 40, 20}, {"40", "20", "10"}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {"12", "11", "10", "9", "8", "7", "6", "5", "4", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported.size());
    // One harness serves all the cases, so removing the file is what empties the board between
    // them.
    std::filesystem::remove(dir.path() + "/leaderboard.json");
    for (int64_t s : c.reported) Leaderboard::ReportScore(s, "Score");
    LeaderboardScreen::Show("Score");
    h->Step();
    ASSERT_TRUE(LeaderboardScreen::shown());
    EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Board"), "Score");
    EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Empty"), c.rows.empty() ? "No scores yet" : "<none>");
    // Goes one past the last expected row: after twelve reports, Row11Score must not exist.
    for (size_t i = 0; i <= c.rows.size(); ++i) {
      std::string row = "LeaderboardScreen/Panel/Row" + std::to_string(i + 1) + "Score";
      if (i < c.rows.size())
        EXPECT_EQ(LabelText(row), c.rows[i]);
      else
        EXPECT_EQ(GameObject::Find(row), nullptr) << "no row after the last";
    }
    h->Tap(GameObject::Find("LeaderboardClose")->transform()->position());
    h->Step();
    EXPECT_FALSE(LeaderboardScreen::shown());
    EXPECT_EQ(GameObject::Find("LeaderboardScreen"), nullptr);
  }
}

}  // namespace
