// The analytics trackers: where their SDKs start, the channel, amounts in hundredths, the
// advert events, orders, charge recording and the configuration files.
#include <gtest/gtest.h>

#include "../ServicesTestSupport.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/java/SimulatedDevice.h"
#include "framework/VXCoreUtils.h"
#include "services/trackers/QTDConfig.h"
#include "services/trackers/VornaksTrackerMgr.h"
#include "services/trackers/VornaksTrackerTD.h"
#include "services/trackers/VornaksTrackerTapDB.h"

using namespace com::zorbel::vornaks;
using engine::RuntimePlatform;

namespace {

// Calls the two analytics trackers directly and compares what reaches the recorded SDK calls. One
// tracker belongs to the manager, while the other is placed in the scene by the test. On Android
// both start their SDKs and send; on the desktop neither does, so the same reports leave no calls.
// Tests that count calls clear the record after the trackers exist, because starting them is
// recorded as well.
struct Trackers : ServicesTest {
  // The cast is unchecked and holds only while the manager's plug-in is this type. The purchase
  // tests use it without calling the manager's Init first.
  VornaksTrackerTD* TD() { return static_cast<VornaksTrackerTD*>(VornaksTrackerMgr::Instance()->GetPlugin()); }
  // A second-SDK tracker placed on an object of the scene by hand.
  VornaksTrackerTapDB* TapDB() { return engine::GameObject::Create("TapDB")->AddComponent<VornaksTrackerTapDB>(); }
};

TEST_F(Trackers, OnTheDesktopNoSdkStartsAndTheChannelIsTarvo8) {
  VornaksTrackerMgr* mgr = VornaksTrackerMgr::Instance();
  mgr->Init();
  EXPECT_EQ(mgr->gameObject()->name, "VornaksTrackerMgr");
  EXPECT_EQ(mgr->GetChannelID(), "tarvo8");
  EXPECT_FALSE(TD()->m_bInitialized);
  EXPECT_EQ(TapDB()->GetChannelID(), "tarvo8");
  EXPECT_TRUE(SdkCalls("start").empty());
  // The desktop channel is fixed: no configuration file is read for it.
  EXPECT_TRUE(JavaCalls("readTextFileFromAssets").empty());
}

TEST_F(Trackers, OnAndroidBothSdksStartOnceWithThePackedIdentifiers) {
  Start(RuntimePlatform::Android);
  VornaksTrackerMgr* mgr = VornaksTrackerMgr::Instance();
  mgr->Init();
  // Init is repeated on the manager, its plug-in and the second tracker, yet two starts are
  // expected in all, one for each SDK.
  mgr->Init();
  TD()->Init();
  VornaksTrackerTapDB* tapdb = TapDB();
  tapdb->Init();
  EXPECT_EQ(mgr->GetChannelID(), "vx_android") << "from TDConf.json";
  EXPECT_EQ(tapdb->GetChannelID(), "vx_android") << "from TapdbConf.json";
  auto starts = SdkCalls("start");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0]["sdk"], "td");
  EXPECT_EQ(starts[0]["appKey"], "VX-TD-7F3A21C09B4E4D0E");
  EXPECT_EQ(starts[1]["sdk"], "tapdb");
  EXPECT_EQ(starts[1]["version"], engine::Application::version());
  EXPECT_EQ(starts[1]["flag"], true);
  // The identifier is the platform name followed by the device checksum. One SDK takes it as its
  // account and the other as its user, so both report the same player.
  std::string device = "android" + VXCoreUtils::GetDeviceCRC();
  auto account = SdkCalls("account");
  ASSERT_EQ(account.size(), 1u);
  EXPECT_EQ(account[0]["accountId"], device);
  EXPECT_EQ(account[0]["accountType"], "anonymous");
  EXPECT_EQ(account[0]["name"], "anonymous");
  EXPECT_EQ(TD()->userId, device);
  auto user = SdkCalls("set_user");
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0]["userId"], device);
  EXPECT_EQ(user[0]["name"], device);
  EXPECT_EQ(user[0]["sex"], 0);
  EXPECT_EQ(user[0]["age"], 0);
  auto server = SdkCalls("set_server");
  ASSERT_EQ(server.size(), 1u);
  EXPECT_EQ(server[0]["server"], "vx_android");
  // Every call is traced and written as a JSON line in the data directory.
  EXPECT_EQ(h().Events("analytics_sdk").size(), engine::AnalyticsSdkLog::Calls().size());
  auto file = engine::ReadFileBounded(h().dataDir() + "/analytics_sdk.jsonl");
  ASSERT_TRUE(file);
  // A call takes exactly one line, so the line breaks in the file add up to the recorded calls.
  EXPECT_EQ(static_cast<size_t>(std::count(file->begin(), file->end(), '\n')), engine::AnalyticsSdkLog::Calls().size());
  // Destroying the second tracker stops its SDK.
  engine::Destroy(tapdb->gameObject());
  h().Step();
  // One stop, because the manager's own tracker is still alive.
  EXPECT_EQ(SdkCalls("stop").size(), 1u);
}

TEST_F(Trackers, PurchaseAmountsAreHundredthsRoundedHalfToEvenByOneSdkAndTruncatedByTheOther) {
  Start(RuntimePlatform::Android);
  VornaksTrackerTD* td = TD();
  VornaksTrackerTapDB* tapdb = TapDB();
  // 0.125 and 0.375 are exact in a float, so they give true ties. 12.5 goes to the even 12 and
  // 37.5 to the even 38, while truncation gives 12 and 37. 0.999 is about 99.9 hundredths: 100
  // when rounded, 99 when truncated.
  struct Case {
    float price;
    int64_t td, tapdb;
  } cases[] = {{0.125f, 12, 12}, {6.0f, 600, 600}, {0.375f, 38, 37}, {0.999f, 100, 99}, {120, 12000, 12000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    // Clearing in each round lets the checks below expect exactly one call of each kind.
    engine::AnalyticsSdkLog::ClearCalls();
    td->OnRecordPurchaseRequest("order-1", "item1", c.price, "CNY", "alipay");
    tapdb->OnRecordPurchaseRequest("order-1", "item1", c.price, "CNY", "alipay");
    auto placed = SdkCalls("order_placed");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]["order"]["total"], c.td);
    ASSERT_EQ(placed[0]["order"]["items"].size(), 1u);
    auto item = placed[0]["order"]["items"][0];
    // The order holds one piece of one item, so the unit price equals the total.
    EXPECT_EQ(item["unitPrice"], c.td);
    EXPECT_EQ(item["category"], "iap");
    EXPECT_EQ(item["id"], "item1");
    EXPECT_EQ(item["name"], "item1");
    EXPECT_EQ(item["amount"], 1);
    auto charge = SdkCalls("charge_request");
    ASSERT_EQ(charge.size(), 1u);
    EXPECT_EQ(charge[0]["amount"], c.tapdb);
    // The virtual amount stays 1 whatever the price.
    EXPECT_EQ(charge[0]["virtualAmount"], 1);
    EXPECT_EQ(charge[0]["payment"], "alipay");
  }
}

TEST_F(Trackers, APaymentIsReportedOnlyForAnOrderRequestedInThisRun) {
  Start(RuntimePlatform::Android);
  VornaksTrackerTD* td = TD();
  // No request came before this, so there is no order to mark as paid. The report is still logged,
  // but nothing is sent.
  td->OnRecordPurchaseSuccess("from-an-earlier-run", "item2", 6, "CNY", "wechat");
  EXPECT_TRUE(SdkCalls("order_paid").empty());
  EXPECT_EQ(h().CountLog("TD::OnRecordPurchaseSuccsee()"), 1);
  // The request has to come first, under the same order number; the success report then finds its
  // order.
  td->OnRecordPurchaseRequest("o-2", "item2", 6, "CNY", "wechat");
  td->OnRecordPurchaseSuccess("o-2", "item2", 6, "CNY", "wechat");
  auto paid = SdkCalls("order_paid");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0]["paymentType"], "wechat");
  EXPECT_EQ(paid[0]["accountId"], td->userId);
  EXPECT_EQ(paid[0]["order"]["orderId"], "o-2");
  EXPECT_EQ(paid[0]["order"]["total"], 600);
}

TEST_F(Trackers, WithChargeRecordingOffOrOnTheDesktopPurchaseReportsSendAndLogNothing) {
  // Taking the base type lets the same four reports run through either tracker.
  auto reportAll = [](VornaksTrackerTemplate& t) {
    t.OnRecordPurchaseRequest("o", "p", 1, "CNY", "m");
    t.OnRecordPurchaseSuccess("o", "p", 1, "CNY", "m");
    t.OnRecordPurchaseFail("o", "p");
    t.OnRecordPurchaseSuccessOnly("o", "p", 1, "CNY", "m");
  };
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::Desktop}) {
    Start(platform);
    VornaksTrackerTD* td = TD();
    VornaksTrackerTapDB* tapdb = TapDB();
    // The switch is turned off on Android only; on the desktop it is left alone, so the silence
    // there comes from the platform.
    if (platform == RuntimePlatform::Android) {
      td->SetChargeRecordEnabled(false);
      tapdb->SetChargeRecordEnabled(false);
    }
    engine::AnalyticsSdkLog::ClearCalls();
    // Taken after the trackers are made, so that lines from their start do not count. Comparing
    // totals catches any new line, whatever its text.
    size_t logs = h().logs.size();
    reportAll(*td);
    reportAll(*tapdb);
    EXPECT_TRUE(engine::AnalyticsSdkLog::Calls().empty());
    EXPECT_EQ(h().logs.size(), logs);
  }
  // The framework's start-up switches the tracker's charge recording off.
  Start(RuntimePlatform::Android);
  VornaksSystem::InitAllSystem();
  EXPECT_FALSE(TD()->enableChargeRecord);
  // With recording on, each report of the second SDK logs its line.
  VornaksTrackerTapDB* tapdb = TapDB();
  reportAll(*tapdb);
  EXPECT_EQ(h().CountLog("Tapdb::OnRecordPurchaseRequest()"), 1);
  EXPECT_EQ(h().CountLog("Tapdb::OnRecordPurchaseSuccessOnly()"), 1);
  EXPECT_EQ(h().CountLog("Tapdb::OnRecordPurchaseFail()"), 1);
  auto fail = SdkCalls("charge_fail");
  ASSERT_EQ(fail.size(), 1u);
  EXPECT_EQ(fail[0]["reason"], "Fail");
  // Both OnRecordPurchaseSuccess and OnRecordPurchaseSuccessOnly ran, yet there is one
  // charge_success, so only one of the two sends it.
  EXPECT_EQ(SdkCalls("charge_success").size(), 1u);
}

TEST_F(Trackers, AdvertEventsCarryTheirLabelAndOneParameter) {
  // The kinds give their outcome in different ways. Video puts it in the name, with _fail or
  // _success and a value of 1. The other two keep the _success name and put the outcome in the
  // value, so a failed banner is ad_banner_show_success with 0.
  struct Case {
    ADAnalyticsType type;
    bool success;
    const char* label;
    const char* name;
    int value;
  } cases[] = {
      {ADAnalyticsType::VIDEO, false, "video", "ad_video_show_fail", 1},
      {ADAnalyticsType::VIDEO, true, "video", "ad_video_show_success", 1},
      {ADAnalyticsType::INST, true, "inst", "ad_inst_show_success", 1},
      {ADAnalyticsType::INST, false, "inst", "ad_inst_show_success", 0},
      {ADAnalyticsType::BANNER, false, "banner", "ad_banner_show_success", 0},
  };
  Start(RuntimePlatform::Android);
  VornaksTrackerTD* td = TD();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.success ? " success" : " failure"));
    engine::AnalyticsSdkLog::ClearCalls();
    td->OnRecordAdEvent(c.type, c.success);
    auto events = SdkCalls("event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["eventId"], "adevent");
    EXPECT_EQ(events[0]["label"], c.label);
    // The whole object is compared, so an extra parameter would fail the test.
    EXPECT_EQ(events[0]["params"], nlohmann::ordered_json({{c.name, c.value}}));
  }
  // The last case left an event in the record; without this the check for an empty record would
  // fail.
  engine::AnalyticsSdkLog::ClearCalls();
  td->OnRecordAdEvent(static_cast<ADAnalyticsType>(7), true);
  EXPECT_TRUE(engine::AnalyticsSdkLog::Calls().empty()) << "an unknown kind sends no event";
  // On the desktop the SDK never started: the event goes nowhere.
  Start(RuntimePlatform::Desktop);
  TD()->OnRecordAdEvent(ADAnalyticsType::VIDEO, true);
  EXPECT_TRUE(engine::AnalyticsSdkLog::Calls().empty());
}

TEST_F(Trackers, ConfigurationTextsWithoutBracesOrNotJsonGiveEmptyIdentifiers) {
  // The logged result tells whether braces were found, not whether the text parsed: "{ not json }"
  // logs ok and still gives empty identifiers. A leading byte order mark is accepted and the
  // number 42 becomes the text "42". A nested object empties its own field only, so the channel
  // beside it is still read.
  struct Case {
    const char* text;
    const char* log;
    const char* app;
    const char* channel;
  } cases[] = {
      {R"({"AnalyticsAppID": "A1", "AnalyticsChannelID": "ch"})", "Load QConfigFile... ok", "A1", "ch"},
      {"", "Load QConfigFile... failed", "", ""},
      {"AnalyticsAppID = A1", "Load QConfigFile... failed", "", ""},
      {"{ not json }", "Load QConfigFile... ok", "", ""},
      {R"(["{", "}"])", "Load QConfigFile... ok", "", ""},
      {"\xEF\xBB\xBF{\"AnalyticsAppID\": 42}", "Load QConfigFile... ok", "42", ""},
      {R"({"AnalyticsAppID": {"deep": []}, "AnalyticsChannelID": "ch"})", "Load QConfigFile... ok", "", "ch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The cases share two log texts, so a line left by an earlier case could satisfy the check.
    h().logs.clear();
    QTDConfig config;
    config.ReadConfig(c.text);
    EXPECT_TRUE(h().HasLog(c.log));
    EXPECT_EQ(config.Config.AnalyticsAppID, c.app);
    EXPECT_EQ(config.Config.AnalyticsChannelID, c.channel);
  }
  // The second tracker's configuration has its own key names and a version field, and Load returns
  // it by a static call.
  auto tapdb =
      QTapdbConfig::Load(R"({"TapDB_Tracker_AppID": "t", "TapDB_Tracker_ChannelID": "c", "GameVersion_ID": "9"})");
  EXPECT_EQ(tapdb.TapDB_Tracker_AppID, "t");
  EXPECT_EQ(tapdb.TapDB_Tracker_ChannelID, "c");
  EXPECT_EQ(tapdb.GameVersion_ID, "9");
}

// A missing configuration file still starts the SDK, with empty identifiers.
TEST_F(Trackers, AMissingConfigurationFileStartsTheSdkWithEmptyIdentifiers) {
  Start(RuntimePlatform::Android);
  // A copy of the registered plug-in with one method replaced, so the other device calls keep
  // their usual answers.
  auto utils = std::make_shared<engine::java::Plugin>(*engine::java::FindPlugin(engine::java::kDeviceUtilsClassName));
  utils->Static("readTextFileFromAssets", [](const engine::java::Call& c) -> engine::java::Result<engine::java::Value> {
    return engine::java::Failure{"java.io.FileNotFoundException: " + c.StringArg(1).value_or("")};
  });
  // Has to be in place before Init, which reads the configuration, and has to stay alive while the
  // tracker is used.
  engine::java::ScopedPlugin scope(utils);
  VornaksTrackerMgr::Instance()->Init();
  auto starts = SdkCalls("start");
  // One start, since no second tracker is placed in this test.
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["appKey"], "");
  EXPECT_EQ(starts[0]["channel"], "");
  EXPECT_EQ(VornaksTrackerMgr::Instance()->GetChannelID(), "");
}

}  // namespace
