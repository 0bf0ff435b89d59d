// The embedded back-end's client: answers on the main thread in later frames and in order,
// the session, the title-data defaults, an unreachable file, a time-out and a client that goes away.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "CloudTestSupport.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/cloud/EmbeddedCloud.h"

namespace {

using namespace engine::cloud;

struct EmbeddedCloudTest : ::testing::Test {
  engine::testing::Harness h;
  Answers a;
  std::string db() const { return h.dataDir() + "/cloud.sqlite"; }
  LoginRequest Device(const std::string& id = "android-1") { return {id, "Pixel 7", true}; }
};

TEST_F(EmbeddedCloudTest, AJourneyOfRequestsIsAnsweredInOrderOnLaterFrames) {
  {
    std::string error;
    auto direct = CloudDatabase::Open(db(), error);
    ASSERT_TRUE(direct) << error;
    ASSERT_TRUE(direct->SetTitleData("reviewWinCount", "7"));
  }
  // The client seeds the title data with its defaults, where no value is set.
  EmbeddedCloudClient client(db(), std::chrono::milliseconds(5000),
                             {{"reviewWinCount", "5"}, {"reviewStageIndex", "1"}});
  LoginResult login;
  GetUserDataResult user;
  std::map<std::string, std::string> title;
  client.LoginWithAndroidDeviceID(
      Device(),
      [&](const LoginResult& r) {
        login = r;
        a.log.push_back("login");
      },
      a.Error("login"));
  client.UpdateUserData(
      {{"adsItem1", "2"}, {"C_sv_00_rc", "1"}}, [&] { a.log.push_back("update"); }, a.Error("update"));
  client.GetUserData(
      {"adsItem1", "adsItem2", "override"},
      [&](const GetUserDataResult& r) {
        user = r;
        a.log.push_back("get");
      },
      a.Error("get"));
  client.GetTitleData(
      {"reviewWinCount", "reviewStageIndex"},
      [&](const std::map<std::string, std::string>& r) {
        title = r;
        a.log.push_back("title");
      },
      a.Error("title"));
  EXPECT_TRUE(a.log.empty()) << "nothing is answered inside the calls";
  ASSERT_TRUE(StepUntilReal(h, [&] { return a.log.size() == 4; }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"login", "update", "get", "title"}));
  EXPECT_TRUE(login.NewlyCreated);
  EXPECT_EQ(client.accountId(), login.PlayFabId);
  ASSERT_EQ(user.Data.size(), 1u);
  EXPECT_EQ(user.Data["adsItem1"].Value, "2");
  EXPECT_EQ(title, (std::map<std::string, std::string>{{"reviewStageIndex", "1"}, {"reviewWinCount", "7"}}));
  // Each request and its outcome are traced.
  int outcomes = 0;
  for (auto& e : h.Events("cloud"))
    if (e.contains("outcome")) ++outcomes;
  EXPECT_EQ(outcomes, 4);
}

TEST_F(EmbeddedCloudTest, ADamagedDefaultsFileIsLoggedAndGivesWhatItCan) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    const char* text;  // null: no file
    Map expected;
  } cases[] = {
      {"no file", nullptr, {}},
      {"not JSON", "{\"title_data\": {", {}},
      {"no title_data object", R"({"title_data": ["reviewWinCount"]})", {}},
      {"a value that is not a text",
       R"({"title_data": {"reviewWinCount": 5, "reviewStageIndex": "1"}})",
       {{"reviewStageIndex", "1"}}},
  };
  const std::string saved = engine::Application::assetPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::TempDir assets;
    if (c.text) {
      ASSERT_TRUE(engine::MakeDirectories(assets.path() + "/cloud"));
      std::ofstream(assets.path() + "/cloud/title_data.json") << c.text;
    }
    engine::Application::SetAssetPath(assets.path());
    size_t before = h.logs.size();
    EXPECT_EQ(TitleDataDefaults(), c.expected);
    ASSERT_EQ(h.logs.size(), before + 1);
    EXPECT_EQ(h.logs.back().first, engine::LogLevel::Error);
  }
  engine::Application::SetAssetPath(saved);
}

TEST_F(EmbeddedCloudTest, DataRequestsBeforeALoginFail) {
  EmbeddedCloudClient client(db(), std::chrono::milliseconds(5000));
  client.UpdateUserData(
      {{"adsItem1", "1"}}, [&] { a.log.push_back("update"); }, a.Error("update"));
  client.GetTitleData(
      {"reviewWinCount"}, [&](auto&) { a.log.push_back("title"); }, a.Error("title"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return a.log.size() == 2; }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"update:error:NotLoggedIn", "title:error:NotLoggedIn"}));
}

TEST_F(EmbeddedCloudTest, ADatabaseThatCannotBeOpenedFailsAsUnavailable) {
  std::string blocked = h.dataDir() + "/blocked";
  ASSERT_TRUE(engine::MakeDirectories(blocked + "/cloud.sqlite"));  // a folder where the file should be
  EmbeddedCloudClient client(blocked + "/cloud.sqlite", std::chrono::milliseconds(5000));
  client.LoginWithAndroidDeviceID(
      Device(), [&](auto&) { a.log.push_back("login"); }, a.Error("login"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return a.log.size() == 1; }));
  EXPECT_EQ(a.log[0], "login:error:ServiceUnavailable");
  EXPECT_EQ(a.errors[0].request, "LoginWithAndroidDeviceID");
  EXPECT_NE(a.errors[0].GenerateErrorReport().find("ServiceUnavailable"), std::string::npos);
}

TEST_F(EmbeddedCloudTest, ASlowDatabaseTimesOutOnceAndItsLateAnswerIsDropped) {
  EmbeddedCloudClient client(db(), std::chrono::milliseconds(5000));
  client.LoginWithAndroidDeviceID(
      Device(), [&](auto&) { a.log.push_back("login"); }, a.Error("login"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return a.log.size() == 1; }));
  // Another connection holds the file for longer than the client waits.
  EmbeddedCloudClient impatient(db(), std::chrono::milliseconds(400));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  impatient.LoginWithAndroidDeviceID(
      Device(), [&](auto&) { a.log.push_back("slow"); }, a.Error("slow"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return a.log.size() == 2; }));
  EXPECT_EQ(a.log[1], "slow:error:Timeout");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Requests are served in order: once a later one is answered, the worker has finished the
  // slow login, and its answer had nobody left to reach.
  impatient.GetTitleData(
      {"reviewWinCount"}, [&](auto&) { a.log.push_back("title"); }, a.Error("title"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return a.log.size() == 3; }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"login", "slow:error:Timeout", "title"}));
  EXPECT_TRUE(impatient.accountId().empty());
}

TEST_F(EmbeddedCloudTest, AClientThatGoesAwayStillWritesWhatWasAskedButAnswersNobody) {
  auto client = std::make_unique<EmbeddedCloudClient>(db(), std::chrono::milliseconds(5000));
  client->LoginWithAndroidDeviceID(
      Device(), [&](auto&) { a.log.push_back("login"); }, a.Error("login"));
  client->UpdateUserData(
      {{"adsItem1", "1"}}, [&] { a.log.push_back("update"); }, a.Error("update"));
  client.reset();
  for (int i = 0; i < 30; ++i) h.Step();
  EXPECT_TRUE(a.log.empty());
  std::string error;
  auto direct = CloudDatabase::Open(db(), error);
  ASSERT_TRUE(direct) << error;
  auto account = direct->FindAccount("android-1");
  ASSERT_TRUE(account);
  auto data = direct->GetUserData(account.value->id, {"adsItem1"});
  ASSERT_TRUE(data);
  EXPECT_EQ(*data.value, (std::map<std::string, std::string>{{"adsItem1", "1"}}));
}

// Quitting does not wait for what nobody will read: a login and reads still waiting for the worker
// when the client goes away, with nothing to write after them, are dropped; a login a write
// depends on is carried out with it (above). The worker is held in a first login (another
// connection holds the file) so that the second login and the read are surely still waiting.
TEST_F(EmbeddedCloudTest, AClientThatGoesAwayDropsLoginsAndReadsThatNoWriteFollows) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto client = std::make_unique<EmbeddedCloudClient>(db(), std::chrono::milliseconds(5000));
  client->LoginWithAndroidDeviceID(
      Device("android-1"), [&](auto&) { a.log.push_back("first"); }, a.Error("first"));
  client->LoginWithAndroidDeviceID(
      Device("android-2"), [&](auto&) { a.log.push_back("login"); }, a.Error("login"));
  client->GetTitleData(
      {"reviewWinCount"}, [&](auto&) { a.log.push_back("title"); }, a.Error("title"));
  // The file is let go while the client waits for its worker to stop.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  client.reset();
  release.join();
  sqlite3_close(other);
  for (int i = 0; i < 30; ++i) h.Step();
  EXPECT_TRUE(a.log.empty());
  std::string error;
  auto direct = CloudDatabase::Open(db(), error);
  ASSERT_TRUE(direct) << error;
  EXPECT_FALSE(direct->FindAccount("android-2"));
}

}  // namespace
