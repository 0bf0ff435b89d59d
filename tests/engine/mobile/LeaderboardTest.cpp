#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/platform/mobile/Leaderboard.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

using namespace engine;
using engine::mobile::Leaderboard;

namespace {

struct LeaderboardFixture : ::testing::Test {
  engine::testing::TempDir dir;
  std::unique_ptr<engine::testing::Harness> h;
  int64_t clock = 1700000000;
  void SetUp() override {
    Start();
    DateTime::SetClock([this] { return DateTime::FromUnixMicros(clock++ * 1000000); });
  }
  void TearDown() override {
    h.reset();
    DateTime::SetClock(nullptr);
  }
  void Start() {
    h.reset();
    h = std::make_unique<engine::testing::Harness>(engine::testing::Harness::Options{.dataDir = dir.path()});
  }
  std::vector<int64_t> Scores(const std::string& board) {
    std::vector<int64_t> out;
    for (auto& e : Leaderboard::Scores(board)) out.push_back(e.score);
    return out;
  }
};

TEST_F(LeaderboardFixture, ScoresAreKeptBestFirstPerBoardAcrossRuns) {
  for (int64_t s : {300, 1200, 50, 1200}) Leaderboard::ReportScore(s, "Score");
  Leaderboard::ReportScore(7, "Other");
  Start();
  EXPECT_EQ(Scores("Score"), (std::vector<int64_t>{1200, 1200, 300, 50}));
  EXPECT_EQ(Scores("Other"), (std::vector<int64_t>{7}));
  EXPECT_TRUE(Scores("Nobody").empty());
  auto entries = Leaderboard::Scores("Score");
  EXPECT_LT(entries[0].date, entries[1].date) << "a tie keeps the earlier score first";
}

TEST_F(LeaderboardFixture, ABoardKeepsOnlyItsBestScores) {
  for (int64_t s = 1; s <= static_cast<int64_t>(Leaderboard::kMaxEntries) + 5; ++s)
    Leaderboard::ReportScore(s, "Score");
  auto scores = Scores("Score");
  ASSERT_EQ(scores.size(), Leaderboard::kMaxEntries);
  EXPECT_EQ(scores.front(), static_cast<int64_t>(Leaderboard::kMaxEntries) + 5);
  EXPECT_EQ(scores.back(), 6);
}

TEST_F(LeaderboardFixture, ADamagedFileReadsAsEmptyAndIsReplaced) {
  std::ofstream(dir.path() + "/leaderboard.json") << "[not json";
  EXPECT_TRUE(Scores("Score").empty());
  Leaderboard::ReportScore(10, "Score");
  EXPECT_EQ(Scores("Score"), (std::vector<int64_t>{10}));
}

TEST_F(LeaderboardFixture, TheScreenListsTheBestScoresAndCloses) {
  for (int64_t s : {10, 40, 20}) Leaderboard::ReportScore(s, "Score");
  Leaderboard::ShowLeaderboardUI("Score");
  h->Step();
  ASSERT_TRUE(Leaderboard::shown());
  auto text = [](const std::string& name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<Text>()->text : "<none>";
  };
  EXPECT_EQ(text("Board"), "Score");
  EXPECT_EQ(text("Row1Score"), "40");
  EXPECT_EQ(text("Row2Score"), "20");
  EXPECT_EQ(text("Row3Score"), "10");
  EXPECT_EQ(GameObject::Find("Row4Score"), nullptr);
  EXPECT_EQ(text("Row1Date"), "2023-11-14");
  h->Tap(GameObject::Find("LeaderboardClose")->transform()->position());
  h->Step();
  EXPECT_FALSE(Leaderboard::shown());
  EXPECT_EQ(GameObject::Find("LeaderboardScreen"), nullptr);
}

}  // namespace
