#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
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
  void TearDown() override { h.reset(); }
  // A new run on the same data directory.
  void Start() {
    h.reset();
    h = std::make_unique<engine::testing::Harness>(engine::testing::Harness::Options{.dataDir = dir.path()});
  }
  static std::string LabelText(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<Text>()->text : "<none>";
  }
};

TEST_F(LeaderboardFixture, ScoresAreKeptBestFirstPerBoardAcrossRuns) {
  for (int64_t s : {300, 1200, 50, 1200}) Leaderboard::ReportScore(s, "Score");
  Leaderboard::ReportScore(7, "Other");
  Start();
  EXPECT_EQ(Leaderboard::Scores("Score"), (std::vector<int64_t>{1200, 1200, 300, 50}));
  EXPECT_EQ(Leaderboard::Scores("Other"), (std::vector<int64_t>{7}));
  EXPECT_TRUE(Leaderboard::Scores("Nobody").empty());
}

TEST_F(LeaderboardFixture, ABoardKeepsOnlyItsBestScores) {
  const auto kept = static_cast<int64_t>(Leaderboard::kKeptPerBoard);
  for (int64_t s = 1; s <= kept + 5; ++s) Leaderboard::ReportScore(s, "Score");
  auto scores = Leaderboard::Scores("Score");
  ASSERT_EQ(scores.size(), Leaderboard::kKeptPerBoard);
  EXPECT_EQ(scores.front(), kept + 5);
  EXPECT_EQ(scores.back(), 6);
}

TEST_F(LeaderboardFixture, ADamagedFileReadsAsEmptyAndIsReplaced) {
  std::ofstream(dir.path() + "/leaderboard.json") << "[not json";
  EXPECT_TRUE(Leaderboard::Scores("Score").empty());
  Leaderboard::ReportScore(10, "Score");
  EXPECT_EQ(Leaderboard::Scores("Score"), (std::vector<int64_t>{10}));
}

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
    std::filesystem::remove(dir.path() + "/leaderboard.json");
    for (int64_t s : c.reported) Leaderboard::ReportScore(s, "Score");
    LeaderboardScreen::Show("Score");
    h->Step();
    ASSERT_TRUE(LeaderboardScreen::shown());
    EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Board"), "Score");
    EXPECT_EQ(GameObject::Find("LeaderboardScreen/Panel/Empty") != nullptr, c.rows.empty());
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
