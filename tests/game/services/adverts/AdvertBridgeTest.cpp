// The advert SDK bridge: the plug-in choice, the configuration asset and its identifier table,
// the Java calls and their answers, and the simulated Java advert SDK behind them.
#include <gtest/gtest.h>

#include "../ServicesTestSupport.h"
#include "services/adverts/VXADSDK.h"
#include "services/adverts/VornaksAdPlugins.h"

using namespace com::zorbel::vornaks;
using com::zorbel::vornaks::plugin::VornaksAdPCStub;
using com::zorbel::vornaks::plugin::VornaksVXADSDKAndroid;
using com::zorbel::vornaks::plugin::VXADSDK;
using engine::RuntimePlatform;
using engine::java::SimulatedAdSdk;

namespace {

// Asks for the Java SDK for all three kinds, so a desktop run that still gets the stub shows that
// the platform outranks the asset.
constexpr const char* kFullAsset = R"({"AndroidBannerPlatform": "VXADSDK", "AndroidInstPlatform": "VXADSDK",
                                       "AndroidVideoPlatform": "VXADSDK"})";

struct AdvertBridge : ServicesTest {
  VornaksAdMgr* Mgr() { return VornaksAdMgr::Instance(); }
  // Outcomes of one request, in the order they ran.
  std::vector<std::string> outcomes;
  // Makes an action that appends its label when it runs. Comparing the whole list then checks the
  // order of the callbacks and also that none ran twice.
  IVornaksAdTemplate::Action Note(std::string what) {
    return [this, what] { outcomes.push_back(what); };
  }
};

// The cast gives null for a null pointer too, so a missing plug-in counts as not being of the
// type.
template <class T>
bool Is(VornaksAdTemplate* plugin) {
  return dynamic_cast<T*>(plugin) != nullptr;
}

TEST_F(AdvertBridge, ThePluginOfEachKindFollowsThePlatformAndTheConfiguration) {
  // A field left out of a readable asset still selects the Java SDK: the row that sets only the
  // video kind to 5 expects the Android plug-in for the other two. The number 1 works like the
  // name "VXADSDK". An unreadable asset counts as an absent one, with the same warning and no
  // Android plug-in at all.
  struct Case {
    const char* name;
    RuntimePlatform platform;
    const char* asset;  // null: no asset
    bool bannerAndroid, instAndroid, videoAndroid;
    bool warned;
  } cases[] = {
      {"desktop player (the editor)", RuntimePlatform::Desktop, kFullAsset, false, false, false, false},
      {"Android with interstitials set to NONE", RuntimePlatform::Android,
       R"({"AndroidBannerPlatform": "VXADSDK", "AndroidInstPlatform": "NONE", "AndroidVideoPlatform": 1})", true, false,
       true, false},
      {"Android with an unknown plug-in number", RuntimePlatform::Android, R"({"AndroidVideoPlatform": 5})", true, true,
       false, false},
      {"Android without the asset", RuntimePlatform::Android, nullptr, false, false, false, true},
      {"Android with a damaged asset", RuntimePlatform::Android, "{\"AndroidBannerPlatform\": ", false, false, false,
       true},
      {"iOS reads only the Android fields", RuntimePlatform::IPhone,
       R"({"AndroidBannerPlatform": "NONE", "IOSBannerPlatform": "TOPON"})", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the resources are set up: it clears ResourceDirectory and the cached
    // configuration, and the files go into the data directory of the harness it creates.
    Start(c.platform);
    if (c.asset)
      WriteResource("VXAdConfigData", c.asset);
    else
      ScriptableVXADConfig::ResourceDirectory = h().dataDir() + "/no-resources";
    // The manager is first fetched here, after the resources are in place, since the configuration
    // is kept once it has been loaded.
    VornaksAdMgr* mgr = Mgr();
    EXPECT_EQ(Is<VornaksVXADSDKAndroid>(mgr->GetBannerPlugin()), c.bannerAndroid);
    EXPECT_EQ(Is<VornaksVXADSDKAndroid>(mgr->GetInstPlugin()), c.instAndroid);
    EXPECT_EQ(Is<VornaksVXADSDKAndroid>(mgr->GetRewardPlugin()), c.videoAndroid);
    EXPECT_EQ(h().HasLog("Ad config ScriptableVXADConfig not found"), c.warned);
    // The plug-ins are components of the manager's own object, one of each kind at most.
    EXPECT_LE(mgr->gameObject()->GetComponents<VornaksAdTemplate>().size(), 2u);
    // The reward plug-in is reachable in two ways, and both must lead to the same component.
    EXPECT_EQ(mgr->rewardAdTemplate.get(), mgr->GetRewardPlugin());
  }
}

TEST_F(AdvertBridge, TheDesktopStubGrantsEveryAdvertBeforeReturning) {
  VornaksAdTemplate* reward = Mgr()->GetRewardPlugin();
  ASSERT_TRUE(Is<VornaksAdPCStub>(reward));
  EXPECT_TRUE(reward->IsVideoAdAvaliable());
  // The outcome is checked with no step in between, so the stub has to run the success action
  // inside the call, unlike the Java SDK, whose answers come in a later frame.
  reward->ShowRewardAd(Note("success"), Note("failure"));
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
  Mgr()->GetInstPlugin()->ShowInterstitial(Note("inst"), Note("inst failure"));
  EXPECT_EQ(outcomes.back(), "inst");
  reward->ShowRewardAd(nullptr, nullptr);  // no actions: nothing to run
  EXPECT_TRUE(JavaCalls("showVideoAd").empty());
}

TEST_F(AdvertBridge, InitOnAndroidNamesTheManagerAndInitialisesTheSdkOnceForAllKinds) {
  Start(RuntimePlatform::Android);
  VornaksAdMgr* mgr = Mgr();
  mgr->Init();
  // The repeated call must change nothing. Together with the kinds sharing one SDK, this is why a
  // single initialize call is expected below.
  mgr->Init();
  EXPECT_EQ(mgr->gameObject()->name, "VornaksAdMgr");
  EXPECT_TRUE(mgr->isInit);
  EXPECT_EQ(JavaCalls("initialize").size(), 1u);
  EXPECT_TRUE(
      h().HasLog("[VornaksAdMgr]ENABLE_AD_TEST is disabled, if you wanner show ad TEST,add ENABLE_AD_TEST to Host "
                 "build options"));
  // Each Java call makes a bridge object and goes through the class's single instance.
  EXPECT_EQ(JavaCalls("<init>").size(), 1u);
  EXPECT_EQ(JavaCalls("GetInstance").size(), 1u);
  // On the desktop the stub serves and says so once per kind.
  Start(RuntimePlatform::Desktop);
  Mgr()->Init();
  // Start has built a new run, so this manager initialises afresh. The stub is one shared
  // component, but it is told to start once for each of the three kinds, hence three messages.
  EXPECT_EQ(h().CountLog("[VornaksAdPCStub::Init] Init VornaksAdPCStub"), 3);
  EXPECT_TRUE(h().Events("plugin_call").empty());
}

TEST_F(AdvertBridge, TheBannerGravitySentIs48ForTopAnd87ForAnythingElse) {
  Start(RuntimePlatform::Android);
  VornaksAdTemplate* banner = Mgr()->GetBannerPlugin();
  ASSERT_TRUE(Is<VornaksVXADSDKAndroid>(banner));
  // The last row casts 17, a value the enumeration does not name, to show that anything other than
  // TOP is sent as 87.
  struct Case {
    VornaksAdBannerGravity gravity;
    int sent;
  } cases[] = {{VornaksAdBannerGravity::TOP, 48},
               {VornaksAdBannerGravity::BOTTOM, 87},
               {static_cast<VornaksAdBannerGravity>(17), 87}};
  for (const Case& c : cases) banner->SetBannerLayout(c.gravity, 320, 50);
  auto calls = JavaCalls("setBannerLayoutGravity");
  // Fatal, because the loop below indexes three entries.
  ASSERT_EQ(calls.size(), 3u);
  // The argument list holds the gravity alone, so the 320 and 50 given to SetBannerLayout are not
  // part of this Java call.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(calls[i]["args"], nlohmann::ordered_json::array({cases[i].sent}));
  EXPECT_FALSE(h().HasLog("IllegalArgumentException")) << "the simulated SDK accepts both values";
}

TEST_F(AdvertBridge, IdentifiersAreFoundIgnoringCaseInTableOrder) {
  WriteResource("VXAdConfigData", kFullAsset);
  // Two keys differ only in case, to tell table order from sorted order. By byte value the
  // capitals would sort first and give "second"; in table order the lower-case key wins, even when
  // the other spelling is asked for exactly.
  WriteResource("AndroidConfig/VXADLocalData",
                R"({"vxad.appid": "first", "VXAD.APPID": "second", "tapdb.channel": "ch"})");
  ScriptableVXADConfig* config = VornaksAdMgr::GetConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->GetAdConfigureID(ScriptableVXADConfig::TAG_VXAD + ScriptableVXADConfig::APPID_SUFFIX), "first");
  EXPECT_EQ(config->GetAdConfigureID("VXAD.APPID"), "first");
  EXPECT_EQ(config->GetAdConfigureID("TAPDB.CHANNEL"), "ch");
  // An identifier that is not in the table gives no value, which differs from an empty string.
  EXPECT_EQ(config->GetAdConfigureID("topon.appid"), std::nullopt);
  EXPECT_EQ(config->GetAdConfigureID(""), std::nullopt);
  // A table that is not an object of strings leaves the one in force.
  for (const char* bad : {R"({"vxad.appid": 5})", "[1, 2]", "not json", "null"}) {
    SCOPED_TRACE(bad);
    WriteResource("AndroidConfig/VXADLocalData", bad);
    // The log keeps the errors of the earlier passes, so they are counted before the load and
    // exactly one more is expected after it. The earlier "first" must still be found, so a bad
    // table is rejected as a whole.
    size_t errors = 0;
    for (auto& [level, text] : h().logs) errors += level == engine::LogLevel::Error;
    config->LoadConfigureJson();
    size_t after = 0;
    for (auto& [level, text] : h().logs) after += level == engine::LogLevel::Error;
    EXPECT_EQ(after, errors + 1);
    EXPECT_EQ(config->GetAdConfigureID("vxad.appid"), "first");
  }
  // A missing table changes nothing either, silently.
  std::filesystem::remove(h().dataDir() + "/resources/AndroidConfig/VXADLocalData.json");
  config->LoadConfigureJson();
  // Three entries, because both spellings of the appid key are kept although a lookup reaches only
  // the first.
  EXPECT_EQ(config->AdConfigureIDs.size(), 3u);
}

TEST_F(AdvertBridge, TheShippedConfigurationServesEveryKindOnAndroidWithItsIdentifiers) {
  // No test resource is written here, so the configuration comes from the game's own resources.
  Start(RuntimePlatform::Android);
  ScriptableVXADConfig* config = VornaksAdMgr::GetConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->AndroidVideoPlatform, E_AndroidAdPlatform::VXADSDK);
  EXPECT_EQ(config->IOSVideoAdPlatform, E_IOSAdPlatform::TOPON);
  // Checks only that an identifier is present, so the value can change without touching this test.
  EXPECT_TRUE(config->GetAdConfigureID("VXAD.VIDEO").has_value());
  EXPECT_TRUE(Is<VornaksVXADSDKAndroid>(Mgr()->GetInstPlugin()));
}

// A scripted Java SDK that answers every show request with the given callbacks.
std::shared_ptr<engine::java::Plugin> ScriptedSdk(std::vector<std::string> answers) {
  // Starts from a copy of the registered plug-in, so calls other than showVideoAd still find their
  // methods; just that one is replaced.
  auto p = std::make_shared<engine::java::Plugin>(*engine::java::FindPlugin(engine::java::kAdSdkClassName));
  p->Instance("showVideoAd", [answers](const engine::java::Call&) -> engine::java::Result<engine::java::Value> {
    // Messages are addressed by object name, so this must be the name the VXADSDK host gives its
    // object.
    for (auto& a : answers) engine::java::SendMessageToGame("VXADHostMgr", a, "scripted");
    return engine::java::Value();
  });
  return p;
}

TEST_F(AdvertBridge, TheOutcomeFollowsTheCloseAndFailureCallbacksNotTheCompletion) {
  // The close callback runs the success action, the failure callback runs the failure action, and
  // completion or a click runs neither. So a completed advert that is never closed gives an empty
  // list, and a failure followed by a close gives both outcomes, in the order the messages came.
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::vector<std::string> outcomes;
  } cases[] = {
      {"closed after completing", {"onShowSuccessCallback", "onADCompleteCallback", "onADCloseCallback"}, {"success"}},
      {"completed but never closed", {"onADCompleteCallback"}, {}},
      {"failed", {"onShowFailedCallback"}, {"failure"}},
      {"closed after a failure", {"onShowFailedCallback", "onADCloseCallback"}, {"failure", "success"}},
      {"clicked, then closed", {"onADClickCallback", "onADCloseCallback"}, {"success"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(RuntimePlatform::Android);
    engine::java::ScopedPlugin sdk(ScriptedSdk(c.answers));
    // The list belongs to the fixture and not to the harness, so Start does not empty it between
    // cases.
    outcomes.clear();
    VXADSDK::ShowVideoAd(Note("success"), Note("failure"));
    EXPECT_TRUE(outcomes.empty()) << "answers arrive in a later frame";
    // Gives the queued answers the frames they need to reach the host object and run the stored
    // actions.
    h().Step(2);
    EXPECT_EQ(outcomes, c.outcomes);
  }
  // Callbacks without a stored request are logged and ignored.
  Start(RuntimePlatform::Android);
  // Creates the host without making a request, so the two messages have a receiver but no action
  // to run.
  VXADSDK::Instance();
  engine::Engine::SendMessage("VXADHostMgr", "onShowFailedCallback", "late");
  engine::Engine::SendMessage("VXADHostMgr", "onADCloseCallback", "late");
  h().Step();
  EXPECT_TRUE(h().HasLog("onShowFailedCallback"));
  EXPECT_TRUE(h().HasLog("onADCloseCallback"));
}

TEST_F(AdvertBridge, OffAndroidNoJavaCallIsMadeAndARequestFailsAtOnce) {
  // A phone that is not Android has to behave like the desktop here: the bridge is bound to Java
  // and not to mobile devices in general.
  for (RuntimePlatform platform : {RuntimePlatform::Desktop, RuntimePlatform::IPhone}) {
    Start(platform);
    outcomes.clear();
    VXADSDK::Initialize();
    VXADSDK::ShowVideoAd(Note("success"), Note("failure"));
    VXADSDK::ShowBannerAd();
    EXPECT_TRUE(h().Events("plugin_call").empty());
    EXPECT_TRUE(h().HasLog("[VXADSDK] showVideoAd: the advert SDK runs on Android only; nothing was called"));
    // Checked without a step: the failure action runs within the call, so a caller is not left
    // waiting for an answer that no SDK will send. The banner request takes no actions and adds
    // nothing to the list.
    EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
  }
}

TEST_F(AdvertBridge, TheHostObjectIsOneKeptInstanceAndALaterCopyRemovesItself) {
  Start(RuntimePlatform::Android);
  VXADSDK* sdk = VXADSDK::Instance();
  ASSERT_NE(sdk, nullptr);
  EXPECT_EQ(sdk->gameObject()->name, "VXADHostMgr");
  EXPECT_TRUE(sdk->m_bInitialized);
  EXPECT_EQ(VXADSDK::Instance(), sdk);
  // A second host under another name: the component has to notice the existing instance and take
  // its own object away within a step.
  engine::GameObject* copy = engine::GameObject::Create("AnotherHost");
  copy->AddComponent<VXADSDK>();
  h().Step();
  EXPECT_EQ(engine::GameObject::Find("AnotherHost"), nullptr);
  h().Load("Loading");
  h().Step();
  EXPECT_EQ(VXADSDK::Instance(), sdk) << "kept across scene loads";
  // Taken before the destruction so that the end of the old host can be observed; the raw pointer
  // would not show it.
  engine::Ref<VXADSDK> old(sdk);
  engine::Destroy(sdk->gameObject());
  h().Step();
  EXPECT_FALSE(old);
  // Instance must not hand back the destroyed host. The new one needs the same object name,
  // because the Java side addresses its messages to that name.
  VXADSDK* fresh = VXADSDK::Instance();
  ASSERT_NE(fresh, nullptr) << "a new host replaces a destroyed one";
  EXPECT_EQ(fresh->gameObject()->name, "VXADHostMgr");
}

// The simulated SDK on screen: a video that plays to its end, one closed early, and no fill.
TEST_F(AdvertBridge, TheSimulatedVideoCompletesByItselfOrClosesEarlyWithoutCompleting) {
  Start(RuntimePlatform::Android);
  VXADSDK::ShowVideoAd(Note("success"), Note("failure"));
  h().Step();
  ASSERT_TRUE(SimulatedAdSdk::showing());
  engine::GameObject* close = engine::GameObject::Find("AdCloseButton");
  EXPECT_EQ(close, nullptr) << "the close button waits for the minimum time";
  // Nothing is tapped during these steps, so the video has to run out and close by itself.
  ASSERT_TRUE(h().StepUntil([] { return !SimulatedAdSdk::showing(); }, 60 * 8));
  // The advert leaves the screen before its last messages are delivered, so the answers are read
  // two steps later.
  h().Step(2);
  EXPECT_EQ(Answers(),
            (std::vector<std::string>{"onShowSuccessCallback", "onADCompleteCallback", "onADCloseCallback"}));
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});

  // A new harness starts with an empty event record, so Answers covers this run alone; the
  // outcomes list has to be emptied by hand.
  Start(RuntimePlatform::Android);
  outcomes.clear();
  VXADSDK::ShowVideoAd(Note("success"), Note("failure"));
  ASSERT_TRUE(h().StepUntil([] { return engine::GameObject::Find("AdCloseButton") != nullptr; }, 60 * 3));
  engine::GameObject* button = engine::GameObject::Find("AdCloseButton");
  h().Tap(button->transform()->position());
  h().Step(2);
  EXPECT_FALSE(SimulatedAdSdk::showing());
  // No onADCompleteCallback this time, which is the one difference from the full run; the outcome
  // is the same because the close decides it.
  EXPECT_EQ(Answers(), (std::vector<std::string>{"onShowSuccessCallback", "onADCloseCallback"}));
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"}) << "the close grants the reward";

  Start(RuntimePlatform::Android);
  outcomes.clear();
  // Set after Start, which resets the simulated SDK. With no fill the show fails at once, and no
  // success or close message follows.
  SimulatedAdSdk::fill = false;
  VXADSDK::ShowVideoAd(Note("success"), Note("failure"));
  h().Step(2);
  EXPECT_FALSE(SimulatedAdSdk::showing());
  EXPECT_EQ(Answers(), std::vector<std::string>{"onShowFailedCallback"});
  EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
}

TEST_F(AdvertBridge, TheSimulatedSdkRefusesASecondAdvertWhileOneIsOnScreenAndPacesInterstitials) {
  Start(RuntimePlatform::Android);
  // No interstitial has been shown in this run yet, so the paced request goes through and keeps
  // the screen busy for the next one.
  VXADSDK::ShowInterstitialAdWithTimeInterval(Note("first"), Note("first failed"));
  h().Step();
  VXADSDK::ShowVideoAd(Note("second"), Note("second failed"));
  h().Step();
  // The first request has no outcome yet, since its advert is still up; only the refused one has
  // answered.
  EXPECT_EQ(outcomes, std::vector<std::string>{"second failed"});
  ASSERT_TRUE(h().StepUntil([] { return !SimulatedAdSdk::showing(); }, 60 * 5));
  h().Step(2);
  // Drops whatever the end of the first advert added, so the next check sees the paced request
  // alone.
  outcomes.clear();
  VXADSDK::ShowInterstitialAdWithTimeInterval(Note("paced"), Note("too soon"));
  h().Step(2);
  EXPECT_EQ(outcomes, std::vector<std::string>{"too soon"});
  // The plain call ignores the pacing that has just refused the other, so the refusal came from
  // the interval and not from an advert still on screen.
  VXADSDK::ShowInterstitialAd(Note("unpaced"), Note("unpaced failed"));
  h().Step();
  EXPECT_TRUE(SimulatedAdSdk::showing());
}

TEST_F(AdvertBridge, TheSimulatedBannerShowsAndHidesWithItsCallbacks) {
  Start(RuntimePlatform::Android);
  // Set before the banner is shown, so the strip is placed at the top from the start; a y above 0
  // lies in the upper half of the screen.
  VXADSDK::SetBannerLayoutGravity(VXADSDK::VXADBannerGravity::TOP);
  VXADSDK::ShowBannerAd();
  h().Step();
  engine::GameObject* banner = engine::GameObject::Find("SimulatedBanner");
  ASSERT_NE(banner, nullptr);
  EXPECT_GT(banner->transform()->Find("BannerStrip")->position().y, 0) << "at the top";
  VXADSDK::HideBannerAd();
  h().Step();
  EXPECT_EQ(engine::GameObject::Find("SimulatedBanner"), nullptr);
  EXPECT_EQ(Answers(),
            (std::vector<std::string>{"onBannerLoadedCallback", "onBannerShowCallback", "onBannerCloseCallback"}));
  // Turned off only now, so the same run covers both results. The earlier answers stay in the
  // record, hence the check of the last entry alone.
  SimulatedAdSdk::fill = false;
  VXADSDK::ShowBannerAd();
  h().Step();
  EXPECT_EQ(Answers().back(), "onBannerErrorCallback");
}

TEST_F(AdvertBridge, TheSdkCanPauseAndResumeTheGameThroughTheManagersObject) {
  Start(RuntimePlatform::Android);
  Mgr()->Init();
  // A scale other than the usual 1 tells restoring from resetting: after the resume it must read
  // 0.5 again.
  engine::Time::timeScale = 0.5f;
  // The message finds its target by object name, so the manager's object has to exist, and it
  // takes effect only in the step that follows.
  engine::Engine::SendMessage("VornaksAdMgr", "SEND_GAME_PAUSE", "");
  h().Step();
  EXPECT_TRUE(VornaksSystem::IsGamePause());
  EXPECT_EQ(engine::Time::timeScale, 0);
  engine::Engine::SendMessage("VornaksAdMgr", "SEND_GAME_LIVE", "");
  h().Step();
  EXPECT_FALSE(VornaksSystem::IsGamePause());
  EXPECT_EQ(engine::Time::timeScale, 0.5f);
}

}  // namespace
