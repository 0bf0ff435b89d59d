// The continue with a rewarded video, played by the velmora program on the Android paths: a duel
// at stage 2 lost for real, the continue, the caution, the rewarded-movie and loading scenes,
// the simulated advert, and the next duel with 100 more hit points; the trace shows the advert
// calls and the analytics events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/AtomicFile.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using engine::testing::ReadJsonLines;

// Loses the duel of stage 2 (the heroine does nothing), continues and reaches the video offer.
constexpr const char* kLoseAndContinue =
    "wait-object S2_MAIN\ntap S2_MAIN\nwait-scene GameMainS2\n"
    "wait-object LoadSceneButton\nwait 30\ntap LoadSceneButton\n"
    "wait-scene DemoMainContinue\nwait 30\ntap Continue_BTN\n"
    "wait-object CautionContinue\nwait 2\ntap CautionText\n"
    "wait-scene Loading\nwait-object WatchButton\nwait 10\ntap WatchButton\n";

struct AdvertJourney : ::testing::Test {
  engine::testing::TempDir dir;
  std::vector<nlohmann::json> lines;
  std::string data() const { return dir.path() + "/data"; }
  engine::testing::ProcessResult Play(const std::string& script, const std::string& args) {
    std::string in = dir.path() + "/in.txt", trace = dir.path() + "/t.jsonl";
    std::ofstream(in) << script;
    auto r = engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --debug-start --data-dir " +
                                         data() + " --trace " + trace + " --input " + in + " " + args + " 2>&1");
    lines = ReadJsonLines(trace);
    return r;
  }
  std::vector<std::string> Scenes() const {
    std::vector<std::string> names;
    for (auto& e : EventsOfType(lines, "scene")) names.push_back(e["name"]);
    return names;
  }
  bool Logged(const std::string& text) const {
    for (auto& l : EventsOfType(lines, "log"))
      if (l["text"] == text) return true;
    return false;
  }
  // The heroine's hit points of each duel, from the icon row's set-up line (heroine first).
  std::vector<double> HeroineHitPoints() const {
    std::vector<double> hp;
    bool heroine = true;
    for (auto& l : EventsOfType(lines, "log")) {
      std::string text = l["text"];
      size_t at = text.find(" fenge ");
      if (text.rfind("111111111111", 0) != 0 || at == std::string::npos) continue;
      if (heroine) hp.push_back(std::stod(text.substr(at + 7)));
      heroine = !heroine;
    }
    return hp;
  }
  std::vector<std::string> AdvertAnswers() const {
    std::vector<std::string> out;
    for (auto& e : EventsOfType(lines, "plugin_answer"))
      if (e.value("object", "") == "VXADHostMgr") out.push_back(e["method"]);
    return out;
  }
};

TEST_F(AdvertJourney, AWatchedVideoAfterALostDuelGivesTheNextDuel100MoreHitPoints) {
  auto r = Play(std::string(kLoseAndContinue) + "wait-object SimulatedAdvert\nwait-scene GameMainS2\nwait 120\n",
                "--platform android");
  ASSERT_EQ(r.code, 0) << r.output;
  auto scenes = Scenes();
  ASSERT_GE(scenes.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(scenes.end() - 5, scenes.end()),
            (std::vector<std::string>{"GameMainS2", "DemoMainContinue", "AdRewordMovie", "Loading", "GameMainS2"}));
  // The advert went through the Java SDK and played to its end.
  size_t shows = 0;
  for (auto& c : EventsOfType(lines, "plugin_call"))
    shows += c["method"] == "showVideoAd" && c["class"] == "com.zorbel.vornaks_adsdk.vxadsdkhostbridge.HostBridge";
  EXPECT_EQ(shows, 1u);
  EXPECT_EQ(AdvertAnswers(),
            (std::vector<std::string>{"onShowSuccessCallback", "onADCompleteCallback", "onADCloseCallback"}));
  EXPECT_TRUE(Logged("Show video ad"));
  EXPECT_TRUE(Logged("AD222222222222222222222"));
  // The second duel starts with 100 more hit points than the first.
  auto hp = HeroineHitPoints();
  ASSERT_EQ(hp.size(), 2u);
  EXPECT_EQ(hp[1], hp[0] + 100);
  // Analytics: the engine's offer event and the level events, and the tracker's SDK records the
  // install, the account and the shown video.
  std::vector<std::string> events;
  for (auto& e : EventsOfType(lines, "analytics")) events.push_back(e["event"]);
  EXPECT_EQ(std::count(events.begin(), events.end(), "ad_offer"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "level_start"), 2);
  std::vector<std::string> sdk;
  for (auto& e : EventsOfType(lines, "analytics_sdk")) sdk.push_back(e["call"]);
  EXPECT_EQ(sdk, (std::vector<std::string>{"start", "account", "event"}));
  auto calls = EventsOfType(lines, "analytics_sdk");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0]["channel"], "vx_android");
  EXPECT_EQ(calls[2]["eventId"], "adevent");
  EXPECT_EQ(calls[2]["params"], nlohmann::json({{"ad_video_show_success", 1}}));
  auto file = engine::ReadFileBounded(data() + "/analytics_sdk.jsonl");
  ASSERT_TRUE(file);
  EXPECT_EQ(std::count(file->begin(), file->end(), '\n'), 3);
}

TEST_F(AdvertJourney, WithoutAVideoToShowTheFailurePanelLeadsBackAndSkippingGivesNoBonus) {
  auto r = Play(std::string(kLoseAndContinue) +
                    "wait-object NoLoadButton\nwait 10\ntap NoLoadButton\n"
                    "wait-object SkipButton\nwait 10\ntap SkipButton\nwait-scene GameMainS2\nwait 120\n",
                "--platform android --ad-no-fill");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(AdvertAnswers(), std::vector<std::string>{"onShowFailedCallback"});
  EXPECT_TRUE(Logged("AD111111111111111111111"));
  EXPECT_FALSE(Logged("AD222222222222222222222"));
  auto hp = HeroineHitPoints();
  ASSERT_EQ(hp.size(), 2u);
  EXPECT_EQ(hp[1], hp[0]);
  // The publisher start-up starts the trackers (start, account); no advert event may be counted.
  for (auto& e : EventsOfType(lines, "analytics_sdk"))
    EXPECT_NE(e.value("call", ""), "event") << "nothing was shown, nothing counted: " << e.dump();
}

TEST_F(AdvertJourney, OnTheDesktopTheStubGrantsTheVideoAtOnceWithoutAnyJavaCall) {
  auto r = Play(std::string(kLoseAndContinue) + "wait-scene GameMainS2\nwait 120\n", "");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(EventsOfType(lines, "plugin_call").empty());
  EXPECT_TRUE(Logged("AD222222222222222222222"));
  auto hp = HeroineHitPoints();
  ASSERT_EQ(hp.size(), 2u);
  EXPECT_EQ(hp[1], hp[0] + 100);
  EXPECT_TRUE(EventsOfType(lines, "analytics_sdk").empty()) << "no analytics SDK runs on the desktop";
}

}  // namespace
