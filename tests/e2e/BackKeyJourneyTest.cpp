// The back key as the headless runner plays it: every panel that has a close or cancel button
// closes on Escape, the one on top first, and the screen under it stays where it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using engine::testing::ReadJsonLines;

struct BackKeyJourney : ::testing::Test {
  engine::testing::TempDir dir;
  std::vector<nlohmann::json> lines;
  engine::testing::ProcessResult Play(const std::string& script, const std::string& args) {
    std::filesystem::remove_all(dir.path() + "/data");
    std::string in = dir.path() + "/in.txt", trace = dir.path() + "/t.jsonl";
    std::ofstream(in) << script;
    auto r = engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + dir.path() +
                                         "/data --trace " + trace + " --input " + in + " " + args);
    lines = ReadJsonLines(trace);
    return r;
  }
  int Count(const std::string& type, const std::string& key, const std::string& value) const {
    int n = 0;
    for (auto& e : EventsOfType(lines, type))
      if (e.contains(key) && e[key] == value) ++n;
    return n;
  }
};

TEST_F(BackKeyJourney, EscapeClosesEveryPanelWithACloseOrCancelAndNothingUnderIt) {
  const std::string title = "wait-scene TitleScene\nwait 160\n";
  const std::string store = title + "tap Buy_BTN\nwait-scene Store\nwait 30\n";
  // The payment demonstration scene, reached through the start-up's jump menu (services started).
  // The loading scene before the first duel, reached through a continue of stage 1 (no caution).
  const std::string loading =
      "wait-object S1_LAD\ntap S1_LAD\nwait-scene DemoMainContinue\nwait 30\ntap Continue_BTN\nwait-scene Loading\n"
      "wait-object WatchButton\n";
  const std::string demo = "wait-object PaymentDemo_BTN\ntap PaymentDemo_BTN\nwait-scene PaymentDemo\nwait 10\n";
  struct Case {
    const char* panel;        // what is shown (an object's name)
    std::string args;         // the run's options
    std::string open;         // the steps that show it
    std::string mark;         // an object of the panel to wait for before the key
    std::string after;        // steps after the panel went (what must follow)
    const char* scene;        // where the run ends
    const char* answer = "";  // a log line its closing writes
  } cases[] = {
      {"HelpPanel", "", title + "tap Help_BTN\n", "HelpPanel", "", "TitleScene"},
      {"SubMenuPanel", "", title + "tap SubMenu\n", "SubMenuPanel", "", "TitleScene"},
      {"LanguagePanel", "", title + "tap SubMenu\nwait 10\ntap Language_BTN\n", "LanguagePanel", "", "TitleScene"},
      {"LeaderboardScreen", "", title + "tap Trophy_BTN\n", "LeaderboardClose", "", "TitleScene"},
      {"PolicyPanel", "", store + "tap Policy_BTN\n", "PolicyPanel", "", "Store"},
      {"TokuShoPanel", "--system-language ja", store + "tap TokuSho_BTN\n", "TokuShoPanel", "", "Store"},
      {"IapDialog", "", store + "tap BuyItem1\n", "IapCancel", "", "Store",
       "IAP: purchase cancelled: com.velmora.game.donation.tea"},
      {"ThanksMessage", "", store + "tap BuyItem1\nwait-object IapOK\nwait 2\ntap IapOK\n", "ThanksClose", "", "Store"},
      {"ReviewDialog", "--debug-start", demo + "tap Rate_BTN\n", "ReviewPostpone", "", "PaymentDemo",
       "Review: Postponed"},
      {"_Vornaks_FakeStoreDialog", "--debug-start", demo + "tap FakeStore_BTN\nwait 10\ntap Buy_0\n", "ButtonCancel",
       "", "PaymentDemo"},
      {"VornaksPaySheet", "--debug-start --platform android", demo + "tap Buy_0\n", "PaySheetCancel", "",
       "PaymentDemo"},
      {"SimulatedAdvert", "--debug-start --platform android", demo + "tap Interstitial_BTN\n", "AdCloseButton", "",
       "PaymentDemo", "[HostBridge] the interstitial was closed early"},
      {"ShareNotice", "--debug-start --platform android", demo + "tap Share_BTN\n", "ShareClose", "", "PaymentDemo"},
      // The offer's way out goes to the duel; the failed video's goes back to the offer.
      {"AdCanvas", "--debug-start", loading, "SkipButton", "wait-scene GameMainS1\n", "GameMainS1"},
      {"NoLoadPanel", "--debug-start --platform android --ad-no-fill", loading + "wait 20\ntap WatchButton\n",
       "NoLoadButton", "wait-object WatchButton\n", "Loading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    // A panel that stays keeps the script from finishing within the frames.
    auto r = Play(c.open + "wait-object " + c.mark + "\nwait 30\nkey escape\nwait-gone " + c.panel + "\n" + c.after,
                  c.args + " --frames 1500");
    EXPECT_EQ(r.code, 0) << r.output;
    if (r.code != 0 || lines.empty()) continue;
    EXPECT_EQ(lines.back()["scene"], c.scene) << "the key closed the panel, not the screen under it";
    if (*c.answer) {
      EXPECT_EQ(Count("log", "text", c.answer), 1);
    }
  }
}

}  // namespace
