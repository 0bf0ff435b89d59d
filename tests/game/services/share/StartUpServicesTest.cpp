// The publisher's start-up object: the order of the services it starts, the start counter, the
// refocus handler, and the second copy a later scene brings.
#include <gtest/gtest.h>

#include <climits>

#include "../payment/PaymentTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/testing/LocalHttpServer.h"
#include "framework/VXAppState.h"
#include "store/GameConsts.h"

using com::zorbel::vornaks::XPlayerPrefs;
using engine::RuntimePlatform;

namespace {

// Makes the publisher's start-up object, by hand or through the start-up scene, and checks the
// services it starts and the delayed step that counts the start, opens the page and may ask for a
// rating. Stored counts and network state have to be set before the object is made or its delay
// has passed. The local server answers every request with 404, which is enough for the page to
// open. Results are read from the preferences, the scene objects and the log.
class StartUpServices : public PaymentTest {
 protected:
  // The publisher's service is set (it knows no games), so that the page is asked for.
  engine::testing::LocalHttpServer feed{
      [](const engine::testing::HttpRequest&) { return engine::testing::HttpResponse(404, ""); }};
  // Hides the base method without overriding it: SetUp still calls the base one, so a test has to
  // call this Start itself to have the page asked of the local server.
  void Start(RuntimePlatform platform) {
    PaymentTest::Start(platform);
    GameConsts::settings().serviceHost = feed.url();
  }
  TarvoRec* MakeRec() { return engine::GameObject::Create("TarvoRec")->AddComponent<TarvoRec>(); }
  void PassCountDelay() { h().Step(125); }
  // Every page opened leaves its kept root behind.
  int CrossPromotions() {
    int n = 0;
    for (auto& o : h().engine().objects()) n += o->name == "VXWebviewInformation";
    return n;
  }
  int RatePrompts() { return h().CountLog("Show RateApp"); }
};

TEST_F(StartUpServices, TheStartCounterCountsShowsThePageAndRatesOnStartsFourToSeven) {
  struct Case {
    int stored;  // -1: never stored
    int expected;
    bool rate;
  };
  // The count goes up by one and stops at 100: 99 gives 100, and 100 stays. INT_MAX also gives
  // 100, so the step must not overflow. The prompt belongs to the new count, so a stored 3 asks
  // (start 4) and a stored 7 does not (start 8).
  const Case cases[] = {
      {-1, 1, false}, {1, 2, false},   {2, 3, false},    {3, 4, true},      {6, 7, true},
      {7, 8, false},  {98, 99, false}, {99, 100, false}, {100, 100, false}, {INT_MAX, 100, false},
  };
  for (const auto& c : cases) {
    Start(RuntimePlatform::Android);
    if (c.stored >= 0) XPlayerPrefs::SetInt(TarvoRec::kStartTimesKey, c.stored);
    MakeRec();
    // 100 frames end short of the two-second delay; the 125 that follow carry the run past it.
    h().Step(100);
    EXPECT_EQ(CrossPromotions(), 0) << c.stored << ": nothing before two seconds";
    PassCountDelay();
    EXPECT_EQ(XPlayerPrefs::GetInt(TarvoRec::kStartTimesKey, -1), c.expected) << c.stored;
    EXPECT_EQ(TarvoRec::app_start_times, c.expected) << c.stored;
    EXPECT_EQ(CrossPromotions(), 1) << c.stored;
    EXPECT_EQ(RatePrompts(), c.rate ? 1 : 0) << c.stored;
    EXPECT_TRUE(h().HasLog("app start times" + std::to_string(c.expected))) << c.stored;
    EXPECT_TRUE(h().HasLog("XPlayerPref Data saved.")) << c.stored << ": written to disk";
  }
}

TEST_F(StartUpServices, OnTheDesktopTheRatingHookOnlySaysItIsTheEditor) {
  // The stored 4 becomes 5, a start that would prompt on Android, so the missing prompt is due to
  // the platform alone.
  XPlayerPrefs::SetInt(TarvoRec::kStartTimesKey, 4);
  MakeRec();
  PassCountDelay();
  EXPECT_EQ(XPlayerPrefs::GetInt(TarvoRec::kStartTimesKey), 5);
  EXPECT_TRUE(com::zorbel::vornaks::VornaksAppRate::isPCEditor);
  EXPECT_EQ(RatePrompts(), 0);
  EXPECT_TRUE(h().HasLog("[VornaksAppRate] ShowRateApp: no rating prompt in the editor"));
}

TEST_F(StartUpServices, WithoutNetworkNothingIsCountedOrShown) {
  for (int stored : {-1, 5}) {
    Start(RuntimePlatform::Android);
    engine::Application::SetInternetReachable(false);
    if (stored >= 0) XPlayerPrefs::SetInt(TarvoRec::kStartTimesKey, stored);
    MakeRec();
    PassCountDelay();
    // With -1 as the default, this covers both cases: a missing key stays missing and a stored 5
    // stays 5.
    EXPECT_EQ(XPlayerPrefs::GetInt(TarvoRec::kStartTimesKey, -1), stored);
    EXPECT_EQ(CrossPromotions(), 0);
    EXPECT_FALSE(h().HasLog("app start times"));
    EXPECT_TRUE(Game::Managers::GameIAPManager::IsInitialized) << "the other services still start";
  }
}

TEST_F(StartUpServices, ServicesStartInOrderOnceAndASecondCopyRemovesItself) {
  Start(RuntimePlatform::Android);
  h().Load("StartUp");
  h().Step();
  TarvoRec* first = TarvoRec::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->sceneHandle(), engine::Engine::kDontDestroyScene);

  // The services came up in their order.
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < h().logs.size(); ++i)
      if (h().logs[i].second.find(text) != std::string::npos) return static_cast<long>(i);
    return -1L;
  };
  // Needed before the order check: a missing line gives -1, which would count as earlier than any
  // other.
  EXPECT_GE(at("GameAdManager init"), 0);
  EXPECT_LT(at("GameAdManager init"), at("[VornaksPaymentAndroidMgr]add product"));
  EXPECT_NE(engine::GameObject::Find("[Singleton]VXAppState"), nullptr);
  EXPECT_NE(engine::GameObject::Find("[Singleton]XPlayerPrefsAppListener"), nullptr);
  EXPECT_NE(engine::GameObject::Find("[Singleton]VornaksAppRate"), nullptr);

  // Back through the start-up scene twice: the copies it brings remove themselves.
  h().Load("StartUp");
  h().Step();
  h().Load("StartUp");
  // Only a few frames have run up to here, so the delay ends after both reloads, and the single
  // count comes from the object that survived them.
  PassCountDelay();
  EXPECT_EQ(TarvoRec::Instance(), first);
  EXPECT_EQ(engine::FindObjectsOfType<TarvoRec>().size(), 1u);
  EXPECT_EQ(h().CountLog("GameAdManager init"), 1);
  EXPECT_EQ(h().CountLog("[VornaksPaymentAndroidMgr]add product com.tarvodev.corvanelle.item0"), 1);
  EXPECT_EQ(XPlayerPrefs::GetInt(TarvoRec::kStartTimesKey), 1) << "one start counted";
  EXPECT_EQ(CrossPromotions(), 1);
}

TEST_F(StartUpServices, TheSecondReturnToTheForegroundLogsOnce) {
  struct Case {
    RuntimePlatform platform;
    std::vector<int> logsAfterEachReturn;
  };
  // The numbers are running totals: on Android the second return logs and later ones add nothing.
  const Case cases[] = {
      {RuntimePlatform::Android, {0, 1, 1, 1}},
      {RuntimePlatform::Desktop, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Start(c.platform);
    TarvoRec* rec = MakeRec();
    for (size_t i = 0; i < c.logsAfterEachReturn.size(); ++i) {
      h().engine().BroadcastPause(true);
      h().engine().BroadcastFocus(false);
      h().engine().BroadcastFocus(true);  // back while the pause flag is still set
      h().engine().BroadcastPause(false);
      // A return brings a focus and a pause message but is counted once, on the desktop too, where
      // nothing is logged.
      EXPECT_EQ(rec->count, static_cast<int>(i + 1));
      EXPECT_EQ(h().CountLog("OnGameRefocused"), c.logsAfterEachReturn[i]) << i;
    }
    EXPECT_EQ(rec->isShownAd, c.platform == RuntimePlatform::Android);
  }
}

TEST_F(StartUpServices, WithoutATarvoRecTheLookupSaysSo) {
  // The lookup does not make the object when there is none; it returns null and logs.
  EXPECT_EQ(TarvoRec::Instance(), nullptr);
  EXPECT_TRUE(h().HasLog("TarvoRecis nothing"));
}

}  // namespace
