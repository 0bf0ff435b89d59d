// The advert facade, the adapter base's state machine and the native-advert hooks.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/testing/Harness.h"
#include "store/AdsBase.h"
#include "store/AdsManager.h"
#include "store/Reviri_Main.h"

namespace {

using engine::DateTime;

// The clock and the time of the last interstitial are static and would carry over into the next
// test, so they are put back after each one.
struct AdsTest : ::testing::Test {
  engine::testing::Harness h;
  void TearDown() override {
    DateTime::SetClock(nullptr);
    AdsManager::latestInterstitialTime = DateTime::MinValue();
  }
};

TEST_F(AdsTest, AdvertRemovalIsBoughtOnceTheStoreRecordedAPurchase) {
  EXPECT_FALSE(AdsManager::hasPurchased());
  engine::PlayerPrefs::SetInt("C_sv_00_rc", 1);
  engine::SceneManager::Register("AdsTestEmpty", [] {});
  engine::SceneManager::LoadScene("AdsTestEmpty");
  h.Step();
  EXPECT_TRUE(AdsManager::hasPurchased());
  EXPECT_FALSE(AdsManager::ShowRewardAds()) << "no rewarded advert is ever available here";
}

TEST_F(AdsTest, TheFirstInterstitialAfterSetupFindsTheEarliestDate) {
  // A fixed clock lets the stored time be compared exactly. The LL suffix is needed because the
  // product, 1.7e15 microseconds, does not fit in 32 bits.
  const DateTime now = DateTime::FromUnixMicros(1700000000LL * 1000000);
  DateTime::SetClock([now] { return now; });
  AdsManager::latestInterstitialTime = now.AddHours(-1);  // left over from elsewhere
  auto* ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
  ads->Setup();
  EXPECT_TRUE(ads->isSetup);
  EXPECT_EQ(AdsManager::latestInterstitialTime, DateTime::MinValue());
  EXPECT_TRUE(AdsManager::ShowInterstitialAds());
  EXPECT_EQ(AdsManager::latestInterstitialTime, now);
  ads->Setup();
  EXPECT_EQ(AdsManager::latestInterstitialTime, now) << "only the first Setup resets the time";
}

// An adapter that counts its inner calls and may refuse to show.
struct CountingAds : AdsBase {
  int setups = 0, loads = 0;
  bool accept = true;
  void SetupInner() override { ++setups; }
  void LoadInner() override { ++loads; }
  // Returning false plays a network that refuses to show an advert it had loaded.
  bool ShowInner() override { return accept; }
};

// Load moves to Preparing and calls LoadInner once, or does nothing at all. That keeps a second
// request from starting while one is running, and a loaded advert from being replaced before it
// was shown.
TEST_F(AdsTest, LoadActsOnlyFromSetupShowingOrClosed) {
  const std::pair<AdsStatusType, bool> cases[] = {
      {AdsStatusType::NotSetup, false}, {AdsStatusType::Setup, true},   {AdsStatusType::Preparing, false},
      {AdsStatusType::Prepared, false}, {AdsStatusType::Showing, true}, {AdsStatusType::Closed, true},
  };
  for (auto& [from, loads] : cases) {
    SCOPED_TRACE(ToString(from));
    auto* ads = engine::GameObject::Create("Adapter")->AddComponent<CountingAds>();
    // The status is set directly, so each row starts from its state without the calls that
    // normally lead there.
    ads->status = from;
    ads->Load();
    EXPECT_EQ(ads->status, loads ? AdsStatusType::Preparing : from);
    EXPECT_EQ(ads->loads, loads ? 1 : 0);
  }
}

TEST_F(AdsTest, TheAdapterCycleSetsUpOnceShowsPreparedAdvertsAndReloadsAfterClosing) {
  auto* ads = engine::GameObject::Create("Adapter")->AddComponent<CountingAds>();
  ads->networkType = AdsNetworkType::Pangle;
  ads->Setup();
  ads->Setup();
  EXPECT_EQ(ads->setups, 1);
  EXPECT_EQ(h.CountLog("AdsBase.Setup: Pangle"), 1);
  // Setup alone does not change the status: it stays NotSetup until the network reports back
  // through OnInitialized, as the log line below shows.
  EXPECT_FALSE(ads->ShowAds()) << "nothing prepared yet";
  EXPECT_TRUE(h.HasLog("ShowAds: Pangle, NotSetup"));

  // The report that the network is ready also starts the first load, so the status passes straight
  // on to Preparing.
  ads->OnInitialized();
  EXPECT_EQ(ads->status, AdsStatusType::Preparing);
  EXPECT_EQ(ads->loads, 1);
  ads->OnLoaded();
  EXPECT_EQ(ads->status, AdsStatusType::Prepared);
  // A refusal leaves the advert Prepared, so it can be shown later without a new load.
  ads->accept = false;
  EXPECT_FALSE(ads->ShowAds());
  EXPECT_EQ(ads->status, AdsStatusType::Prepared);
  ads->accept = true;
  // A result left from an earlier advert; ShowAds has to clear it, or the next OnClosed would
  // report the old failure.
  ads->latestResult = AdsResultType::Fails;
  EXPECT_TRUE(ads->ShowAds());
  EXPECT_EQ(ads->status, AdsStatusType::Showing);
  EXPECT_EQ(ads->latestResult, AdsResultType::None);
  ads->OnClosed();
  // The log shows the result as it was before OnClosed settled it: None at closing time then
  // becomes Success.
  EXPECT_TRUE(h.HasLog("OnClosed: Pangle, result: None"));
  EXPECT_EQ(ads->status, AdsStatusType::Preparing);
  EXPECT_EQ(ads->latestResult, AdsResultType::Success);
  // One load from OnInitialized and one started by the closing itself.
  EXPECT_EQ(ads->loads, 2);
  for (const char* line : {"Ads Initialized: Pangle", "OnLoaded completed: Pangle", "ShowAds: Pangle, Prepared"})
    EXPECT_TRUE(h.HasLog(line)) << line;
}

TEST_F(AdsTest, TheNativeHooksExistOncePerRun) {
  engine::SceneManager::Register("AdsTestHooks",
                                 [] { engine::GameObject::Create("Hooks")->AddComponent<Reviri_Main>(); });
  engine::SceneManager::Register("AdsTestEmpty", [] {});
  h.Load("AdsTestHooks");
  h.Step();
  Reviri_Main* first = Reviri_Main::instance.get();
  ASSERT_NE(first, nullptr);
  // Loading the scene again makes a second copy of the object while the first one, kept across
  // scenes, is still alive.
  engine::SceneManager::LoadScene("AdsTestHooks");
  h.Step(2);
  EXPECT_EQ(Reviri_Main::instance.get(), first);
  EXPECT_EQ(engine::FindObjectsOfType<Reviri_Main>().size(), 1u) << "the second copy removed itself";
  engine::SceneManager::LoadScene("AdsTestEmpty");
  h.Step(2);
  EXPECT_EQ(engine::FindObjectOfType<Reviri_Main>(), first) << "kept across scene loads";
}

}  // namespace
