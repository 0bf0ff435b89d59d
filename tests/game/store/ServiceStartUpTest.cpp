// The service start-up: the facade and the cloud manager set up on every pass, the cloud login
// and the game services once per run, the login events, and a cloud that fails.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/cloud/CloudClient.h"
#include "engine/platform/mobile/GameServices.h"
#include "store/AdsManager.h"

namespace {

struct ServiceStartUpTest : StoreFixture {
  void SetUp() override { engine::GameServices::Reset(); }
  void TearDown() override {
    h.reset();
    engine::cloud::Settings() = engine::cloud::ClientSettings{};
    engine::GameServices::Reset();
  }
  int Requests(const std::string& request) const {
    int n = 0;
    for (auto& e : h->Events("cloud"))
      if (e["request"] == request && !e.contains("outcome")) ++n;
    return n;
  }
};

TEST_F(ServiceStartUpTest, ASecondPassThroughStartUpNeitherLogsInNorInitialisesAgain) {
  LaunchToTitle("en");
  EXPECT_EQ(Requests("LoginWithAndroidDeviceID"), 1);
  EXPECT_EQ(h->Events("game_services").size(), 2u) << "initialised, then signed in";
  EXPECT_EQ(h->CountLog("User logged in successfully."), 1);
  ASSERT_NE(AdsManager::Instance(), nullptr);
  EXPECT_TRUE(AdsManager::Instance()->isSetup);

  engine::SceneManager::LoadScene("StartUp");
  ASSERT_TRUE(StepUntilReal([] { return engine::SceneManager::GetActiveScene().name == "StartUp"; }));
  ASSERT_TRUE(StepUntilReal([] { return engine::SceneManager::GetActiveScene().name == "TitleScene"; }));
  EXPECT_EQ(Requests("LoginWithAndroidDeviceID"), 1);
  EXPECT_EQ(h->Events("game_services").size(), 2u);
  EXPECT_EQ(engine::FindObjectsOfType<PlayFabManager>().size(), 1u) << "the second pass's copy removed itself";
  EXPECT_EQ(engine::FindObjectsOfType<AdsManager>().size(), 1u);
}

TEST_F(ServiceStartUpTest, AFailingCloudChangesNothingInTheStartUpFlow) {
  // The database path is a folder: every request fails.
  std::string blocked = dir.path() + "/blocked.sqlite";
  ASSERT_TRUE(engine::MakeDirectories(blocked));
  engine::cloud::Settings().databasePath = blocked;
  scenes::RegisterAll();
  h = std::make_unique<engine::testing::Harness>(engine::testing::Harness::Options{.dataDir = dir.path()});
  h->Load("StartUp");
  ASSERT_TRUE(StepUntilReal([] { return engine::SceneManager::GetActiveScene().name == "TitleScene"; }));
  ASSERT_TRUE(StepUntilReal([this] { return h->HasLog("LoginWithAndroidDeviceID failed: ServiceUnavailable"); }));
  EXPECT_TRUE(PlayFabManager::CurrentPlayFabId().empty());
  EXPECT_EQ(PlayFabManager::CurrentTitleData().reviewWinCount, 5);
  EXPECT_EQ(Requests("GetTitleData"), 0);
}

TEST_F(ServiceStartUpTest, TheLoginHandlersHearTheGameServicesOnlyWhileEnabled) {
  LaunchToTitle("en");
  EXPECT_EQ(h->CountLog("User logged in successfully."), 1);
  // The start-up component of the first pass is gone with its scene: raising the events now
  // reaches nobody.
  engine::GameServices::UserLoginSucceeded().Invoke();
  engine::GameServices::UserLoginFailed().Invoke();
  EXPECT_EQ(h->CountLog("User logged in successfully."), 1);
  EXPECT_EQ(h->CountLog("User login failed."), 0);
}

}  // namespace
