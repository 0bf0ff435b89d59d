// The service, call by call, against the engine's own HTTP cloud client (the one the game uses):
// logins, user data, title data set by the operators' tool, the operators' key, leaderboards,
// sessions shared by two server processes, the operators' tool on PostgreSQL, and TLS.
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "engine/platform/cloud/HttpCloud.h"
#include "engine/testing/Process.h"

namespace {

using namespace engine::cloud;
using servertest::Post;
using servertest::ServerProcess;
using servertest::StepUntilReal;
using servertest::TestDatabase;

struct ProtocolTest : ::testing::Test {
  TestDatabase db;
  ServerProcess server{db.url()};
  engine::testing::Harness h;
  std::vector<std::string> errors;
  void SetUp() override { ASSERT_TRUE(server.serving()) << server.log(); }
  std::unique_ptr<HttpCloudClient> Client() {
    return std::make_unique<HttpCloudClient>(server.url(), std::chrono::milliseconds(10000));
  }
  CloudClient::ErrorCallback Error(const std::string& name) {
    return [this, name](const CloudError& e) { errors.push_back(name + ":" + ErrorCodeName(e.code)); };
  }
  LoginResult LogIn(HttpCloudClient& c, const std::string& device, bool create = true) {
    LoginResult out;
    bool done = false;
    c.LoginWithAndroidDeviceID(
        {device, "Pixel 7", create},
        [&](const LoginResult& r) {
          out = r;
          done = true;
        },
        [&](const CloudError& e) {
          errors.push_back(std::string("login:") + ErrorCodeName(e.code));
          done = true;
        });
    EXPECT_TRUE(StepUntilReal(h, [&] { return done; }));
    return out;
  }
  bool Update(HttpCloudClient& c, const std::map<std::string, std::string>& data) {
    int state = 0;
    c.UpdateUserData(
        data, [&] { state = 1; },
        [&](const CloudError& e) {
          errors.push_back(std::string("update:") + ErrorCodeName(e.code));
          state = 2;
        });
    EXPECT_TRUE(StepUntilReal(h, [&] { return state != 0; }));
    return state == 1;
  }
  std::map<std::string, std::string> Get(HttpCloudClient& c, const std::vector<std::string>& keys, bool title = false) {
    std::map<std::string, std::string> out;
    bool done = false;
    auto fail = [&](const CloudError& e) {
      errors.push_back(std::string(title ? "title:" : "get:") + ErrorCodeName(e.code));
      done = true;
    };
    if (title)
      c.GetTitleData(
          keys,
          [&](const std::map<std::string, std::string>& r) {
            out = r;
            done = true;
          },
          fail);
    else
      c.GetUserData(
          keys,
          [&](const GetUserDataResult& r) {
            for (auto& [k, v] : r.Data) out[k] = v.Value;
            done = true;
          },
          fail);
    EXPECT_TRUE(StepUntilReal(h, [&] { return done; }));
    return out;
  }
};

TEST_F(ProtocolTest, LoginUserDataAndTitleDataCallByCall) {
  auto first = Client();
  LoginResult a = LogIn(*first, "android-1");
  ASSERT_FALSE(a.PlayFabId.empty());
  EXPECT_TRUE(a.NewlyCreated);
  EXPECT_EQ(first->accountId(), a.PlayFabId);
  EXPECT_TRUE(Update(*first, {{"adsItem1", "3"}, {"C_sv_00_rc", "1"}}));
  EXPECT_TRUE(Update(*first, {{"adsItem1", "4"}}));
  EXPECT_EQ(Get(*first, {"adsItem1", "C_sv_00_rc", "adsItem2", "override"}),
            (std::map<std::string, std::string>{{"C_sv_00_rc", "1"}, {"adsItem1", "4"}}));

  ASSERT_EQ(servertest::Tool(db.url(), "set-title reviewWinCount 7").code, 0);
  ASSERT_EQ(servertest::Tool(db.url(), "set-title interAdsAdmob 55").code, 0);
  EXPECT_EQ(Get(*first, {"reviewWinCount", "reviewStageIndex"}, true),
            (std::map<std::string, std::string>{{"reviewWinCount", "7"}}));

  // The same device again (a reinstall): the same account, not new, with its records.
  auto second = Client();
  LoginResult again = LogIn(*second, "android-1");
  EXPECT_EQ(again.PlayFabId, a.PlayFabId);
  EXPECT_FALSE(again.NewlyCreated);
  EXPECT_EQ(Get(*second, {"adsItem1"}), (std::map<std::string, std::string>{{"adsItem1", "4"}}));
  // Another device is another account, which sees none of the first one's records.
  auto other = Client();
  LoginResult b = LogIn(*other, "android-2");
  EXPECT_NE(b.PlayFabId, a.PlayFabId);
  EXPECT_TRUE(Get(*other, {"adsItem1", "C_sv_00_rc"}).empty());

  // No account without asking for one.
  auto lost = Client();
  LogIn(*lost, "android-never-seen", false);
  EXPECT_EQ(errors, (std::vector<std::string>{"login:AccountNotFound"}));
  EXPECT_EQ(db.Query("SELECT count(*) FROM accounts")[0][0], "2");
}

TEST_F(ProtocolTest, RequestsBeforeALoginAreRefused) {
  auto c = Client();
  EXPECT_FALSE(Update(*c, {{"adsItem1", "1"}}));
  Get(*c, {"adsItem1"});
  Get(*c, {"reviewWinCount"}, true);
  EXPECT_EQ(errors, (std::vector<std::string>{"update:NotLoggedIn", "get:NotLoggedIn", "title:NotLoggedIn"}));
  EXPECT_EQ(db.Query("SELECT count(*) FROM user_data")[0][0], "0");
}

TEST_F(ProtocolTest, TheOperatorsKeyIsRefusedFromPlayersAndSetByTheTool) {
  std::string account;
  std::string ticket = servertest::Login(server.url(), "android-1", &account);
  ASSERT_FALSE(ticket.empty());
  // Straight to the service (the engine's client never sends it), alone or among other keys.
  for (const char* body : {R"({"data":{"override":"true"}})", R"({"data":{"adsItem1":"9","override":"true"}})"}) {
    auto a = Post(server.url() + "/user-data/update", body, ticket);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_NE(a.body.find("\"error\":\"InvalidRequest\""), std::string::npos) << a.body;
  }
  EXPECT_EQ(db.Query("SELECT count(*) FROM user_data")[0][0], "0");
  ASSERT_EQ(servertest::Tool(db.url(), "set-user " + account + " override ' TRUE '").code, 0);
  auto c = Client();
  LogIn(*c, "android-1");
  EXPECT_EQ(Get(*c, {"override"}), (std::map<std::string, std::string>{{"override", " TRUE "}}));
}

TEST_F(ProtocolTest, TheOperatorsToolSpeaksToTheServiceDatabase) {
  auto c = Client();
  LoginResult a = LogIn(*c, "android-7");
  ASSERT_TRUE(Update(*c, {{"adsItem2", "2"}}));
  auto run = [&](const std::string& args) {
    auto r = servertest::Tool(db.url(), args);
    EXPECT_EQ(r.code, 0) << args << ": " << r.output;
    return r.output;
  };
  std::string accounts = run("accounts");
  EXPECT_EQ(accounts.substr(0, accounts.find('\t')), a.PlayFabId);
  EXPECT_NE(accounts.find("\tPixel 7\tandroid-7\t"), std::string::npos) << accounts;
  // An account by its id or its device id.
  EXPECT_EQ(run("user-data " + a.PlayFabId), "adsItem2\t2\n");
  run("set-user android-7 adsItem1 5");
  EXPECT_EQ(run("user-data android-7"), "adsItem1\t5\nadsItem2\t2\n");
  run("clear-user android-7 adsItem2");
  EXPECT_EQ(run("user-data android-7"), "adsItem1\t5\n");
  run("set-title reviewStageIndex 3");
  run("set-title reviewWinCount 9");
  run("clear-title reviewWinCount");
  EXPECT_EQ(run("title-data"), "reviewStageIndex\t3\n");
  auto missing = servertest::Tool(db.url(), "user-data nobody");
  EXPECT_NE(missing.code, 0);
  auto unreachable = servertest::Tool("postgresql://velmora:secret@127.0.0.1:9/none", "accounts");
  EXPECT_NE(unreachable.code, 0);
  EXPECT_EQ(unreachable.output.find("secret"), std::string::npos) << "the password stays out of the output";
}

TEST_F(ProtocolTest, LeaderboardsRankEveryPlayersBestScoreWithTheirNames) {
  struct Player {
    std::string device;
    std::string name;
    std::vector<int64_t> scores;
  } players[] = {
      {"d1", "Aoi", {300, 100}},                       // a lower score later keeps the best
      {"d2", "Ben", {500}},        {"d3", "", {300}},  // no name: the account's default one
      {"d4", "Chloé", {50, 700}},                      // a better score later replaces it
      {"d5", "Dai", {1500, 3500}},                     // from one band of a thousand points to another
      {"d6", "Eve", {-20}},
  };
  std::vector<std::unique_ptr<HttpCloudClient>> clients;
  std::vector<SubmitResult> last(std::size(players));
  for (size_t i = 0; i < std::size(players); ++i) {
    clients.push_back(Client());
    LogIn(*clients.back(), players[i].device);
    for (int64_t s : players[i].scores) {
      bool done = false;
      clients.back()->SubmitScore(
          {"Score", s, players[i].name},
          [&, i](const SubmitResult& r) {
            last[i] = r;
            done = true;
          },
          Error("submit"));
      ASSERT_TRUE(StepUntilReal(h, [&] { return done || !errors.empty(); }));
    }
  }
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(last[0].best, 300);
  EXPECT_EQ(last[3].best, 700);
  EXPECT_EQ(last[4].rank, 1);
  EXPECT_EQ(last[5].rank, 6);

  LeaderboardPage page;
  bool done = false;
  clients[2]->GetLeaderboard(
      "Score", 10,
      [&](const LeaderboardPage& p) {
        page = p;
        done = true;
      },
      Error("top"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return done || !errors.empty(); }));
  ASSERT_EQ(page.entries.size(), 6u);
  const std::pair<const char*, int64_t> order[] = {{"Dai", 1}, {"Chloé", 2}, {"Ben", 3},
                                                   {"Aoi", 4}, {"", 4},      {"Eve", 6}};
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    // Equal scores share a rank; the earlier one is listed first; no name: the account's default.
    if (*order[i].first)
      EXPECT_EQ(page.entries[i].displayName, order[i].first);
    else
      EXPECT_EQ(page.entries[i].displayName.rfind("Player ", 0), 0u) << page.entries[i].displayName;
    EXPECT_EQ(page.entries[i].rank, order[i].second);
  }
  EXPECT_EQ(page.entries[0].score, 3500);
  ASSERT_TRUE(page.own);
  EXPECT_EQ(page.own->rank, 4);
  EXPECT_EQ(page.own->score, 300);
  EXPECT_EQ(db.Query("SELECT sum(players) FROM score_buckets")[0][0], "6") << "one player per band entry";
  EXPECT_EQ(db.Query("SELECT players FROM score_buckets WHERE bucket = 3")[0][0], "1");
  EXPECT_EQ(db.Query("SELECT players FROM score_buckets WHERE bucket = 1")[0][0], "0") << "Dai left band 1";

  // A board nobody played: no entries and no own place; a bad board name is refused.
  std::string ticket = servertest::Login(server.url(), "d1");
  auto empty = Post(server.url() + "/leaderboard/top", R"({"board":"Other","count":5})", ticket);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(nlohmann::json::parse(empty.body), nlohmann::json::parse(R"({"entries":[],"own":null})"));
  for (const char* body : {R"({"board":"no spaces","count":5})", R"({"board":"Score","count":0})",
                           R"({"board":"Score","count":101})", R"({"board":"Score","score":1.5,"displayName":""})",
                           R"({"board":"Score","score":1,"displayName":"tab\there"})"}) {
    std::string path =
        std::string(body).find("count") != std::string::npos ? "/leaderboard/top" : "/leaderboard/submit";
    EXPECT_EQ(Post(server.url() + path, body, ticket).status, 400) << body;
  }
}

TEST_F(ProtocolTest, ASessionOfOneServerIsGoodOnAnother) {
  ServerProcess second(db.url());
  ASSERT_TRUE(second.serving()) << second.log();
  std::string ticket = servertest::Login(server.url(), "android-1");
  ASSERT_FALSE(ticket.empty());
  EXPECT_EQ(Post(second.url() + "/user-data/update", R"({"data":{"adsItem3":"2"}})", ticket).status, 200);
  auto a = Post(server.url() + "/user-data/get", R"({"keys":["adsItem3"]})", ticket);
  EXPECT_EQ(a.body, R"({"data":{"adsItem3":"2"}})");
  // Only the ticket's hash is stored.
  auto stored = db.Query("SELECT ticket_hash FROM sessions");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0][0], ticket);
  EXPECT_EQ(stored[0][0].size(), 64u);
}

TEST(ServerTitleDefaults, TheGamesDefaultsAreSeededOnceAndTheOperatorsValuesWin) {
  TestDatabase db;
  std::string defaults = std::string(VELMORA_SOURCE_DIR) + "/assets/cloud/title_data.json";
  auto title = [&] {
    auto r = servertest::Tool(db.url(), "title-data");
    EXPECT_EQ(r.code, 0) << r.output;
    return r.output;
  };
  {
    ServerProcess first(db.url(), {"--title-defaults", defaults});
    ASSERT_TRUE(first.serving()) << first.log();
    EXPECT_NE(first.log().find("8 default title data value(s) seeded"), std::string::npos) << first.log();
  }
  EXPECT_NE(title().find("reviewWinCount\t5\n"), std::string::npos);
  ASSERT_EQ(servertest::Tool(db.url(), "set-title reviewWinCount 9").code, 0);
  ASSERT_EQ(servertest::Tool(db.url(), "clear-title interAdsAdmob").code, 0);
  ServerProcess again(db.url(), {"--title-defaults", defaults});
  ASSERT_TRUE(again.serving()) << again.log();
  EXPECT_NE(again.log().find("0 default title data value(s) seeded"), std::string::npos) << again.log();
  std::string now = title();
  EXPECT_NE(now.find("reviewWinCount\t9\n"), std::string::npos) << now;
  EXPECT_EQ(now.find("interAdsAdmob"), std::string::npos) << "a cleared key stays cleared";
  EXPECT_NE(now.find("reviewStageIndex\t1\n"), std::string::npos) << now;
}

TEST(ServerTls, ServesHttpsWithTheGivenCertificate) {
  engine::testing::TempDir dir;
  std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
  auto made = engine::testing::RunCommand(
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert);
  ASSERT_EQ(made.code, 0) << made.output;
  TestDatabase db;
  ServerProcess server(db.url(), {"--tls-cert", cert, "--tls-key", key});
  ASSERT_TRUE(server.serving()) << server.log();
  auto r = engine::testing::RunCommand("curl -sS --cacert " + cert +
                                       " https://127.0.0.1:" + std::to_string(server.port()) + "/health");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output, R"({"status":"ok"})");
  // Plain HTTP on the TLS port is not served.
  EXPECT_EQ(
      servertest::Send("GET", "http://127.0.0.1:" + std::to_string(server.port()) + "/health", "", {}, 3000).status, 0);
}

}  // namespace
