// The game, headless, against the cloud service on PostgreSQL (--cloud-url): a fresh install
// logs in and donates in the store and the counts reach the database; a reinstall on the same
// device gets its purchases back; the operators' "override" brings them down at the next start;
// title data set by an operator reaches the game; a duel's score goes to the shared leaderboard
// and the title's leaderboard screen lists every player's best scores with their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ServerTestSupport.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using servertest::ServerProcess;
using servertest::TestDatabase;

struct GameJourney : ::testing::Test {
  TestDatabase db;
  ServerProcess server{db.url()};
  engine::testing::TempDir dir;
  std::vector<nlohmann::json> lines;
  void SetUp() override { ASSERT_TRUE(server.serving()) << server.log(); }
  std::string data(int install = 1) const { return dir.path() + "/install" + std::to_string(install); }
  engine::testing::ProcessResult Play(const std::string& script, int install = 1, const std::string& args = "") {
    std::string in = dir.path() + "/in.txt", trace = dir.path() + "/t.jsonl";
    std::ofstream(in) << script;
    auto r = engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --platform android --data-dir " +
                                         data(install) + " --trace " + trace + " --input " + in + " --cloud-url " +
                                         server.url() + " " + args);
    lines = engine::testing::ReadJsonLines(trace);
    return r;
  }
  // The records of the one account, as psql prints them.
  std::string Psql(const std::string& sql) const {
    return engine::testing::RunCommand("psql '" + db.url() + "' -X -q -tA -F'=' -c \"" + sql + "\"").output;
  }
  bool Logged(const std::string& text) const {
    for (auto& l : EventsOfType(lines, "log"))
      if (l["text"] == text) return true;
    return false;
  }
  const nlohmann::json& Final() const { return lines.back(); }
  void BuyItem1() {
    auto r = Play(
        "wait-scene TitleScene\nwait 160\ntap Buy_BTN\nwait-scene Store\nwait 30\n"
        "tap BuyItem1\nwait-object IapOK\nwait 2\ntap IapOK\nwait-object ThanksMessage\nwait 5\n"
        "tap StoreTitle\nwait 600\n");
    ASSERT_EQ(r.code, 0) << r.output;
  }
};

TEST_F(GameJourney, ADonationReachesTheDatabaseComesBackAfterAReinstallAndYieldsToTheOverride) {
  BuyItem1();
  EXPECT_EQ(Final()["settings"]["int"]["adsItem1"], 1);
  EXPECT_EQ(Psql("SELECT key, value FROM user_data ORDER BY key"),
            "C_sv_00_rc=1\nadsItem1=1\nadsItem2=0\nadsItem3=0\n");
  std::string account = Psql("SELECT id FROM accounts");
  account.erase(account.find('\n'));

  // A reinstall: a fresh data directory on the same device (its Android id survives).
  std::filesystem::create_directories(data(2));
  std::filesystem::copy_file(data(1) + "/android_id", data(2) + "/android_id");
  auto r = Play("wait-scene TitleScene\nwait 1000\n", 2);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(Logged("adsItem1 modified by server value: 0 -> 1"));
  EXPECT_TRUE(Logged("C_sv_00_rc modified by server value: 0 -> 1"));
  EXPECT_EQ(Final()["settings"]["int"]["adsItem1"], 1);
  EXPECT_EQ(Psql("SELECT count(*) FROM accounts"), "1\n");

  // The operators take the purchase back: the next start follows the cloud down.
  ASSERT_EQ(servertest::Tool(db.url(), "set-user " + account + " adsItem1 0").code, 0);
  ASSERT_EQ(servertest::Tool(db.url(), "set-user " + account + " override ' TRUE '").code, 0);
  r = Play("wait-scene TitleScene\nwait 1000\n", 2);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(Logged("adsItem1 modified by server value: 1 -> 0"));
  EXPECT_EQ(Final()["settings"]["int"]["adsItem1"], 0);
  EXPECT_EQ(Psql("SELECT value FROM user_data WHERE key = 'override'"), " TRUE \n")
      << "the game never writes the operators' key";
}

TEST_F(GameJourney, TitleDataSetByAnOperatorReachesTheGame) {
  ASSERT_EQ(servertest::Tool(db.url(), "set-title reviewWinCount 7").code, 0);
  ASSERT_EQ(servertest::Tool(db.url(), "set-title reviewStageIndex x").code, 0);
  auto r = Play("wait-scene TitleScene\nwait 1000\n");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_FALSE(Logged("No key in title data result: reviewWinCount"));
  EXPECT_TRUE(Logged("TitleData.Parse failed to parse as int: reviewStageIndex"));
  EXPECT_TRUE(Logged("No key in title data result: interstitialAdsInterval"));
}

TEST_F(GameJourney, ADuelsScoreGoesToTheSharedBoardAndTheScreenListsEveryPlayer) {
  // Two other players already on the board.
  for (auto [device, name, score] : {std::tuple{"other-1", "Aoi", 900}, std::tuple{"other-2", "Ben", 5}}) {
    std::string ticket = servertest::Login(server.url(), device);
    auto a =
        servertest::Post(server.url() + "/leaderboard/submit",
                         nlohmann::json{{"board", "Score"}, {"score", score}, {"displayName", name}}.dump(), ticket);
    ASSERT_EQ(a.status, 200) << a.body;
  }
  // A lost duel reports its score at the continue.
  auto r = Play("wait-object S3_LAD\ntap S3_LAD\nwait-scene DemoMainContinue\nwait 1000\n", 1, "--debug-start");
  ASSERT_EQ(r.code, 0) << r.output;
  auto reported = EventsOfType(lines, "leaderboard");
  ASSERT_FALSE(reported.empty());
  int64_t score = reported.back()["score"];
  std::string account = Psql("SELECT id FROM accounts WHERE device_id NOT LIKE 'other-%'");
  account.erase(account.find('\n'));
  EXPECT_EQ(Psql("SELECT score FROM scores WHERE account_id = '" + account + "'"), std::to_string(score) + "\n");

  // At the title the trophy shows the shared board (once the login and the board's answer are in).
  r = Play("wait-scene TitleScene\nwait 200\ntap Trophy_BTN\nwait-object Row3Score\nwait 5\n");
  ASSERT_EQ(r.code, 0) << r.output;
  auto shown = EventsOfType(lines, "leaderboard_rows");
  ASSERT_EQ(shown.size(), 1u);
  auto rows = shown[0]["rows"];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["name"], "Aoi");
  EXPECT_EQ(rows[0]["score"], 900);
  EXPECT_FALSE(shown[0]["own"].is_null());
  EXPECT_EQ(shown[0]["own"]["score"], score);
}

}  // namespace
