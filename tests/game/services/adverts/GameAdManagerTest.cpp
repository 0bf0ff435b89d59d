// The game's advert manager: initialisation and removal, interstitial pacing, the remote advert
// settings (also fetched from a server the test runs), the banner and the rewarded video.
#include <gtest/gtest.h>

#include "../ServicesTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/testing/LocalHttpServer.h"
#include "services/adverts/VornaksAdPlugins.h"
#include "services/trackers/VornaksTrackerMgr.h"
#include "services/webview/TarvoAdAdc.h"

using namespace com::zorbel::vornaks;
using engine::RuntimePlatform;
using engine::testing::HttpRequest;
using engine::testing::HttpResponse;
using engine::testing::LocalHttpServer;

namespace {

// Fixture for the advert manager tests. Actions made by Note append their label to outcomes when
// they run, so a test can compare which callback fired, how often and in what order. Starting the
// game again within a test does not empty outcomes; a test that wants a fresh list clears it
// itself.
struct AdManager : ServicesTest {
  GameAdManager* Ads() { return GameAdManager::Instance(); }
  std::vector<std::string> outcomes;
  // The action holds the fixture by pointer and the label by value, so it can run many frames
  // after the call that received it, as long as the test is still going.
  GameAdManager::Action Note(std::string what) {
    return [this, what] { outcomes.push_back(what); };
  }
};

// A desktop stub that has no video to offer.
class NoVideoStub : public plugin::VornaksAdPCStub {
 public:
  // Answering false here makes ShowVideo take its alert branch once the component sits on the
  // object of VornaksAdMgr.
  bool IsVideoAdAvaliable() override { return false; }
};

// The elapsed time must exceed the interval, not just equal it: 60 fails and 61 passes. A passing
// call restarts the count and a refused one does not. After 61, 121 is exactly 60 later and fails,
// while 121.5 passes even though 100 was refused in between.
TEST_F(AdManager, CheckInterstitialTimePassesOnlyOnceTheStoredIntervalHasElapsed) {
  struct Step {
    double time;
    bool passes;
  } steps[] = {{30, false}, {60, false}, {61, true}, {100, false}, {121, false}, {121.5, true}};
  GameAdManager* ads = Ads();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    // The clock is written directly, so no frames run and the steps hit the exact limits.
    engine::Time::unscaledTime = s.time;
    EXPECT_EQ(ads->CheckInterstitialTime(), s.passes);
  }
  // The interval comes from the preference store (default 60).
  XPlayerPrefs::SetInt("inst_interval", 5);
  // 127 is 5.5 after the last pass at 121.5: enough for the stored interval of 5, far too little
  // for 60. This shows that the preference is read again on the call and not kept from the first
  // one.
  engine::Time::unscaledTime = 127;
  EXPECT_TRUE(ads->CheckInterstitialTime());
}

// Both settings arrive as text and are judged separately, so a bad rate does not block a good
// interval. Surrounding spaces and a plus sign are accepted (" 3 " gives 3, "+45" gives 45). Zero,
// negatives, fractions, empty text, letters and a number too large for an int leave the value in
// force.
TEST_F(AdManager, RemoteSettingsSetTheShowRateAndTheStoredIntervalOnlyWhenAboveZero) {
  struct Case {
    const char* rate;
    const char* interval;
    int counter;
    int stored;  // -1: nothing stored
    int staticInterval;
  } cases[] = {
      {"0", "90", 5, 90, 90},     {"7", "abc", 7, -1, 180}, {" 3 ", "+45", 3, 45, 45},
      {"2.5", "-30", 5, -1, 180}, {"", "", 5, -1, 180},     {"99999999999", "60", 5, 60, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " / " + c.interval);
    // Each row needs a fresh start: the second one expects no stored interval and a static value
    // of 180, although the first has just set both to 90.
    Start(RuntimePlatform::Desktop);
    webview::WebAdInfo info;
    info.cfg_show_rate = c.rate;
    info.inst_interval = c.interval;
    Ads()->ApplyAdConfig(info);
    EXPECT_EQ(GameAdManager::InstCounter(), c.counter);
    // The key itself is checked because GetInt could hide a missing value behind its default.
    EXPECT_EQ(XPlayerPrefs::HasKey("inst_interval"), c.stored >= 0);
    if (c.stored >= 0) {
      EXPECT_EQ(XPlayerPrefs::GetInt("inst_interval"), c.stored);
    }
    // With nothing accepted the static interval stays at 180. That is a separate default from the
    // 60 which CheckInterstitialTime uses when the store is empty.
    EXPECT_EQ(GameAdManager::inst_interval, c.staticInterval);
    // The log line is expected just when a rate was accepted. No row has an accepted rate of 5, so
    // a counter other than the built-in 5 is enough to tell; a new row with rate "5" would need
    // another test here.
    EXPECT_EQ(h().HasLog("[FetchAdConfig] fetch adc info, inst count :" + std::to_string(c.counter)), c.counter != 5);
  }
}

TEST_F(AdManager, TheRemoteSettingsAreFetchedFromTheServiceWithTheQueryInItsOrder) {
  // One server plays both outcomes: the channel in the query picks between the 503 and the
  // settings.
  LocalHttpServer server([](const HttpRequest& req) {
    const std::string& target = req.path;
    if (target.find("c=broken") != std::string::npos) return HttpResponse(503, "busy");
    return HttpResponse(200, R"({"Items": [], "cfg_show_rate": "3", "inst_interval": "45"})"
                             "\r\n");
  });
  // The host has to be set before the fetch, since an empty one makes FetchAdConfig skip the
  // request.
  GameConsts::settings().serviceHost = server.url();
  Ads()->FetchAdConfig();
  // The answer arrives some frames later, so the changed interval serves as the sign that it has
  // been applied.
  ASSERT_TRUE(h().StepUntil([] { return GameAdManager::inst_interval == 45; }, 300));
  EXPECT_EQ(GameAdManager::InstCounter(), 3);
  EXPECT_EQ(XPlayerPrefs::GetInt("inst_interval"), 45);
  EXPECT_TRUE(h().HasLog(
      "[FetchAdConfig] fetch adc info, inst count :3, inst interval :45, bundleID:com.velmora.game, channelID:tarvo8"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/ads/?p=android&b=com.velmora.game&f=json&c=tarvo8");
  // A failure is logged; the values in force stay.
  TarvoAdAdc::FetchTarvoAdcInfo("com.velmora.game", "broken", nullptr,
                                [](const std::string& m) { engine::Log::Error("[FetchAdConfig] ERROR " + m); });
  ASSERT_TRUE(h().StepUntil([&] { return h().HasLog("[FetchAdConfig] ERROR"); }, 300));
  EXPECT_TRUE(h().HasLog("[FetchAdConfig] ERROR Request Finished with status 503"));
  // The counter keeps the fetched 3; a failed fetch does not bring back the built-in 5.
  EXPECT_EQ(GameAdManager::InstCounter(), 3);
}

TEST_F(AdManager, WithoutAServiceHostTheFetchIsSkippedAndTheBuiltInSettingsStay) {
  GameConsts::settings().serviceHost.clear();
  Ads()->FetchAdConfig();
  // Two frames give a request that starts late the chance to show up before the checks.
  h().Step(2);
  EXPECT_TRUE(h().Events("http").empty()) << "nothing is asked for";
  for (auto& [level, text] : h().logs) EXPECT_NE(level, engine::LogLevel::Error) << text;
  EXPECT_EQ(GameAdManager::InstCounter(), 5);
  EXPECT_EQ(GameAdManager::inst_interval, 180);
  EXPECT_FALSE(XPlayerPrefs::HasKey("inst_interval"));
  EXPECT_FALSE(TarvoAdAdc::ServiceConfigured());
}

TEST_F(AdManager, WithAdvertsRemovedNothingIsInitialisedAndTheVideoIsGrantedWithoutAnAdvert) {
  Start(RuntimePlatform::Android);
  XPlayerPrefs::SetInt("vx_ad_remove", 1);
  // Landscape is set first so that the later check for portrait proves a change made by ShowVideo.
  engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
  GameAdManager* ads = Ads();
  ads->Init();
  EXPECT_FALSE(ads->isInit);
  EXPECT_TRUE(ads->isAdRemoved);
  // The success action runs inside the call, so outcomes is checked without stepping a frame.
  ads->ShowVideo(Note("success"), Note("failure"));
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
  EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::Portrait);
  EXPECT_TRUE(h().HasLog("video ad is removed, pass"));
  ads->ShowInterstitial();
  EXPECT_TRUE(h().HasLog("GameAdManager is not init, return"));
  ads->ShowBanner();
  h().Step(2);
  for (auto& call : h().Events("plugin_call")) EXPECT_NE(call["class"], engine::java::kAdSdkClassName);
  EXPECT_TRUE(h().Events("http").empty()) << "no remote settings either";
}

TEST_F(AdManager, InitRequestsTheAdvertsAndTheRemovalFlagIsStored) {
  Start(RuntimePlatform::Android);
  // The 404 lets the request be counted without changing the settings.
  LocalHttpServer server([](const HttpRequest&) { return HttpResponse(404, ""); });
  GameConsts::settings().serviceHost = server.url();
  GameAdManager* ads = Ads();
  ads->Init();
  EXPECT_TRUE(ads->isInit);
  EXPECT_TRUE(h().HasLog("GameAdManager init"));
  EXPECT_TRUE(h().HasLog("GameAdManager RequestAds"));
  auto gravity = JavaCalls("setBannerLayoutGravity");
  ASSERT_EQ(gravity.size(), 1u);
  EXPECT_EQ(gravity[0]["args"], nlohmann::ordered_json::array({87}));
  EXPECT_TRUE(h().StepUntil([&] { return !h().Events("http").empty(); }, 300));
  EXPECT_EQ(h().Events("http").size(), 1u) << "the remote settings were asked for";
  ads->SetAdRemove(true);
  EXPECT_TRUE(ads->IsAdRemoved());
  XPlayerPrefs::Reset();  // the flag is on disk, not only in memory
  EXPECT_TRUE(ads->IsAdRemoved());
  ads->SetAdRemove(false);
  EXPECT_FALSE(ads->IsAdRemoved());
  // Requests before initialisation are refused.
  Start(RuntimePlatform::Android);
  // The manager is fetched again after the second Start, and Init is left out on purpose. The
  // empty list of gravity calls below also depends on Start dropping the one recorded earlier.
  Ads()->RequestAds();
  EXPECT_TRUE(h().HasLog("GameAdManager is not init, return"));
  EXPECT_TRUE(JavaCalls("setBannerLayoutGravity").empty());
}

TEST_F(AdManager, AWatchedVideoIsCountedAndAMissingOneShowsTheAlert) {
  // Through the simulated Android SDK: counted once it closes.
  Start(RuntimePlatform::Android);
  Ads()->ShowVideo(Note("success"), Note("failure"));
  // The simulation runs 60 frames a second, so the limit is eight seconds for the video to play
  // and close.
  ASSERT_TRUE(h().StepUntil([&] { return !outcomes.empty(); }, 60 * 8));
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
  auto events = SdkCalls("event");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["params"], nlohmann::ordered_json({{"ad_video_show_success", 1}}));
  // A video that fails to show: only the failure action, nothing counted, no alert.
  Start(RuntimePlatform::Android);
  // The SDK is told to offer nothing after Start and before the request, so the video is asked for
  // and then fails.
  engine::java::SimulatedAdSdk::fill = false;
  Ads()->ShowVideo(Note("success"), Note("failure"));
  h().Step(2);
  // The leading "success" is left over from the first part; this run added just "failure".
  EXPECT_EQ(outcomes, (std::vector<std::string>{"success", "failure"}));
  EXPECT_TRUE(SdkCalls("event").empty());
  EXPECT_FALSE(h().HasLog("暂时无法显示广告"));
  // No video available at all: the alert, then the failure action.
  Start(RuntimePlatform::Desktop);
  outcomes.clear();
  ASSERT_NE(Ads(), nullptr);
  VornaksAdMgr::Instance()->gameObject()->AddComponent<NoVideoStub>();
  EXPECT_FALSE(Ads()->getRewardOK());
  Ads()->ShowVideo(Note("success"), Note("failure"));
  // No frame is stepped: with no video on offer, the alert and the failure action both happen
  // within ShowVideo.
  EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
  EXPECT_TRUE(h().HasLog("[网络错误]暂时无法显示广告，请稍后重试"));
}

TEST_F(AdManager, InterstitialsAndBannersAreCountedWhenShown) {
  Start(RuntimePlatform::Android);
  GameAdManager* ads = Ads();
  ads->Init();
  ads->ShowInterstitial();
  EXPECT_TRUE(h().HasLog("Show Interstitial ad"));
  // The interstitial is counted some time after the request, so the test waits up to six seconds.
  // Waiting here also puts its event first in the list, ahead of the banner's.
  ASSERT_TRUE(h().StepUntil([] { return !SdkCalls("event").empty(); }, 60 * 6));
  EXPECT_EQ(SdkCalls("event")[0]["label"], "inst");
  ads->ShowBanner();
  EXPECT_TRUE(h().HasLog("[GameAdManager]Show Banner ad"));
  // The banner is counted within ShowBanner, so its event is already the last one without a wait.
  EXPECT_EQ(SdkCalls("event").back()["label"], "banner");
  EXPECT_EQ(JavaCalls("showBannerAd").size(), 1u);
  ads->RemoveBanner();
  EXPECT_TRUE(h().HasLog("[GameAdManager]Remove Banner ad"));
  EXPECT_EQ(JavaCalls("hideBannerAd").size(), 1u);
}

TEST_F(AdManager, HideBannerForSecondsKeepsTheBannerHiddenForOneSecondMore) {
  Start(RuntimePlatform::Android);
  GameAdManager* ads = Ads();
  ads->Init();
  ads->HideBannerForSeconds(5);
  EXPECT_TRUE(h().HasLog("Hide Banner ad"));
  EXPECT_TRUE(JavaCalls("hideBannerAd").empty()) << "one frame first";
  h().Step(2);
  auto hide = JavaCalls("hideBannerAd");
  ASSERT_EQ(hide.size(), 1u);
  // Recorded Java calls carry their frame number, which lets the hidden time be measured in
  // frames.
  long long hiddenAt = hide[0]["frame"];
  // This relies on no earlier showBannerAd call: one made during Init would end the wait at once
  // and spoil the difference. The limit of 480 frames leaves room beyond the expected 360.
  ASSERT_TRUE(h().StepUntil([&] { return !JavaCalls("showBannerAd").empty(); }, 60 * 8));
  long long shownAt = JavaCalls("showBannerAd")[0]["frame"];
  // Five seconds asked for plus one more is 6 * 60 = 360 frames, with two frames of tolerance.
  EXPECT_NEAR(static_cast<double>(shownAt - hiddenAt), 6 * 60, 2);
}

}  // namespace

namespace {

TEST_F(AdManager, TheStoreLinksFollowThePlatformAndTheSettings) {
  struct Case {
    RuntimePlatform platform;
    const char* info;
    const char* review;
  } cases[] = {
      {RuntimePlatform::Android, "market://details?id=com.velmora.game", "market://details?id=com.velmora.game"},
      {RuntimePlatform::IPhone, "itms-apps://itunes.apple.com/app/id1122334455",
       "https://itunes.apple.com/WebObjects/MZStore.woa/wa/"
       "viewContentsUserReviews?id=1122334455&pageNumber=0&sortOrdering=2&mt=8"},
      {RuntimePlatform::Desktop, "https://www.velmora.example/", "https://www.velmora.example/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    Start(c.platform);
    EXPECT_EQ(GameConsts::BUNDLE_ID(), "com.velmora.game");
    EXPECT_EQ(GameConsts::IOS_APPSTORE_APP_ID(), "1122334455") << "the built-in placeholder";
    EXPECT_EQ(GameConsts::GAME_INFO_URL(), c.info);
    EXPECT_EQ(GameConsts::GAME_REVIEW_URL(), c.review);
  }
  // The loop ends on the desktop. Changing the identifier and the platform without another Start
  // shows that the link is built from the current settings when it is asked for.
  GameConsts::settings().iosAppId = "987654321";
  engine::Application::SetPlatform(RuntimePlatform::IPhone);
  EXPECT_EQ(GameConsts::GAME_INFO_URL(), "itms-apps://itunes.apple.com/app/id987654321");
}

}  // namespace
