// The store and the cloud as the headless runner plays them: a purchase through the store's
// dialog reaches the settings and the embedded cloud (read back with the operators' tool), it
// spares the next continue its caution, the operators' "override" brings a cloud value down, and
// a second pass through the start-up scene does not log in again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/testing/Harness.h"
#include "engine/testing/LocalHttpServer.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using engine::testing::ReadJsonLines;

// Play runs the game and replaces lines with its trace, and Scenes, Count, Logged and Final read
// that latest run. Tool works on the same data directory between runs, so a test can look at or
// change the embedded cloud's records and then start the game again on them.
struct StoreJourney : ::testing::Test {
  engine::testing::TempDir dir;
  std::vector<nlohmann::json> lines;
  std::string data() const { return dir.path() + "/data"; }
  engine::testing::ProcessResult Play(const std::string& script, const std::string& args = "") {
    std::string in = dir.path() + "/in.txt", trace = dir.path() + "/t.jsonl";
    std::ofstream(in) << script;
    auto r = engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + data() +
                                         " --trace " + trace + " --input " + in + " " + args);
    // The trace is read whatever the exit code was, so tests assert on r.code before they trust
    // what lines holds.
    lines = ReadJsonLines(trace);
    return r;
  }
  engine::testing::ProcessResult Tool(const std::string& args) {
    return engine::testing::RunCommand(std::string(VELMORA_CLOUD_TOOL) + " --data-dir " + data() + " " + args);
  }
  // The account of the one device, from the tool's list.
  std::string Account() {
    auto r = Tool("accounts");
    EXPECT_EQ(r.code, 0) << r.output;
    // Takes the first field of the first row, up to its tab. With more than one account in the
    // list, it would still give just the first.
    return r.output.substr(0, r.output.find('\t'));
  }
  std::map<std::string, std::string> CloudRecords() {
    auto r = Tool("user-data " + Account());
    EXPECT_EQ(r.code, 0) << r.output;
    std::map<std::string, std::string> out;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line))
      if (size_t tab = line.find('\t'); tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    return out;
  }
  std::vector<std::string> Scenes() const {
    std::vector<std::string> names;
    for (auto& e : EventsOfType(lines, "scene")) names.push_back(e["name"]);
    return names;
  }
  // withOutcome selects on whether the event has an "outcome" field at all. With false, events
  // that carry one are left out, so a request is not counted again through its result.
  int Count(const std::string& type, const std::string& key, const std::string& value, bool withOutcome) const {
    int n = 0;
    for (auto& e : EventsOfType(lines, type))
      if (e.contains(key) && e[key] == value && e.contains("outcome") == withOutcome) ++n;
    return n;
  }
  bool Logged(const std::string& text) const {
    for (auto& l : EventsOfType(lines, "log"))
      if (l["text"] == text) return true;
    return false;
  }
  // Needs a Play that left a trace, because back() on an empty vector is undefined. The reference
  // is good until the next Play replaces lines.
  const nlohmann::json& Final() const { return lines.back(); }
  // Title -> store -> buy item 1 -> close the thanks.
  void BuyItem1() {
    auto r = Play(
        "wait-scene TitleScene\nwait 160\ntap Buy_BTN\nwait-scene Store\nwait 30\n"
        "tap BuyItem1\nwait-object IapOK\nwait 2\ntap IapOK\nwait-object ThanksMessage\nwait 5\n"
        "tap StoreTitle\nwait 10\n");
    // The ASSERT macros need a function that returns void, which is why this helper hands nothing
    // back and callers read the result through Final and Logged.
    ASSERT_EQ(r.code, 0) << r.output;
  }
};

// The second Play starts on the data directory the purchase left, so the caution is spared by the
// stored settings and not by anything kept in memory.
TEST_F(StoreJourney, APurchaseReachesTheSettingsAndTheCloudAndSparesTheNextContinueItsCaution) {
  BuyItem1();
  EXPECT_EQ(Final()["settings"]["int"]["adsItem1"], 1);
  EXPECT_EQ(Final()["settings"]["int"]["C_sv_00_rc"], 1);
  EXPECT_TRUE(Logged("Item1を購入"));
  EXPECT_GE(Count("cloud", "request", "UpdateUserData", false), 2) << "the new account's values, then the purchase";
  auto records = CloudRecords();
  EXPECT_EQ(records["adsItem1"], "1");
  EXPECT_EQ(records["C_sv_00_rc"], "1");

  // The next run's continue at stage 3 goes straight to the duel.
  auto r = Play(
      "wait-object S3_LAD\ntap S3_LAD\nwait-scene DemoMainContinue\nwait 30\ntap Continue_BTN\n"
      "wait-scene Loading\nwait-object SkipButton\nwait 10\ntap SkipButton\nwait-scene GameMainS3\n",
      "--debug-start");
  ASSERT_EQ(r.code, 0) << r.output;
  auto scenes = Scenes();
  // Guards the end() - 3 below. Only the last three scenes are compared, since the jump menu's own
  // scene comes before them.
  ASSERT_GE(scenes.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(scenes.end() - 3, scenes.end()),
            (std::vector<std::string>{"DemoMainContinue", "Loading", "GameMainS3"}));
  // The tail alone would not rule out an earlier visit to the movie scene, so every scene is
  // checked.
  for (auto& e : EventsOfType(lines, "scene")) EXPECT_NE(e["name"], "AdRewordMovie");
  EXPECT_FALSE(Final()["settings"]["int"].contains("ContinueMessage")) << "the caution was never shown";
}

// Local and cloud values both begin at 1. The tool sets the cloud to 0 and adds the override, and
// the next start has to take 0 although the local value is larger.
TEST_F(StoreJourney, TheOperatorsOverrideBringsTheCloudValueDownAtTheNextStart) {
  BuyItem1();
  ASSERT_EQ(Final()["settings"]["int"]["adsItem1"], 1);
  std::string account = Account();
  ASSERT_EQ(Tool("set-user " + account + " adsItem1 0").code, 0);
  // The single quotes keep the spaces as part of the value. The run shows that the override works
  // with them around it, and the record read back must still have both.
  ASSERT_EQ(Tool("set-user " + account + " override ' TRUE '").code, 0);

  // The wait goes on well past the title's appearance, so that the exchange with the cloud can
  // finish before the final settings are taken.
  auto r = Play("wait-scene TitleScene\nwait 600\n");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(Logged("adsItem1 modified by server value: 1 -> 0"));
  EXPECT_EQ(Final()["settings"]["int"]["adsItem1"], 0);
  EXPECT_EQ(CloudRecords()["override"], " TRUE ") << "the game never writes the operators' key";

  // Without the override the larger local value stays.
  ASSERT_EQ(Tool("clear-user " + account + " override").code, 0);
  ASSERT_EQ(Tool("set-user " + account + " adsItem2 0").code, 0);
  // The run before left the local value at 0, so with the override cleared a cloud value of 5 is
  // the larger one and is taken over: 0 -> 5.
  ASSERT_EQ(Tool("set-user " + account + " adsItem1 5").code, 0);
  r = Play("wait-scene TitleScene\nwait 600\n");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Final()["settings"]["int"]["adsItem1"], 5);
  EXPECT_TRUE(Logged("adsItem1 modified by server value: 0 -> 5"));
}

TEST_F(StoreJourney, ASecondPassThroughStartUpDoesNotLogInAgain) {
  auto r = Play(
      "wait-object S3_LAD\ntap S3_LAD\nwait-scene DemoMainContinue\nwait 30\ntap End_BTN\n"
      "wait-scene StartUp\nwait 30\n",
      "--debug-start");
  ASSERT_EQ(r.code, 0) << r.output;
  auto scenes = Scenes();
  // Makes sure the start-up scene really ran twice; with one pass, a single login would prove
  // nothing.
  ASSERT_EQ(std::count(scenes.begin(), scenes.end(), "StartUp"), 2);
  EXPECT_EQ(Count("cloud", "request", "LoginWithAndroidDeviceID", false), 1);
  int initialised = 0;
  for (auto& e : EventsOfType(lines, "game_services"))
    if (e.contains("initialize")) ++initialised;
  EXPECT_EQ(initialised, 1);
}

TEST_F(StoreJourney, ACloudThatIsDownOrAnswersGarbageLeavesTheFlowAlone) {
  // Answers every request with status 200 and a body that is not JSON, so the request itself
  // succeeds and the failure lies in reading the answer. The server is declared outside the loop
  // and outlives both runs.
  engine::testing::LocalHttpServer garbage(
      [](const engine::testing::HttpRequest&) { return engine::testing::HttpResponse(200, "<html>oops</html>"); });
  ASSERT_TRUE(garbage.ok());
  const std::pair<std::string, std::string> cases[] = {{"down", "http://127.0.0.1:9"}, {"garbage", garbage.url()}};
  for (auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    auto r = Play("wait-scene TitleScene\nwait 60\n", "--cloud-url " + url + " --cloud-timeout-ms 3000");
    ASSERT_EQ(r.code, 0) << r.output;
    // The scene list is the same as without any cloud trouble: the failed login neither stops the
    // start-up nor adds a scene.
    EXPECT_EQ(Scenes(), (std::vector<std::string>{"StartUp", "TitleScene"}));
    bool reported = false;
    // The reason after the prefix differs between the two cases, so only the level and the start
    // of the text are compared.
    for (auto& l : EventsOfType(lines, "log"))
      if (l["level"] == "error" && l["text"].get<std::string>().starts_with("LoginWithAndroidDeviceID failed: "))
        reported = true;
    EXPECT_TRUE(reported);
  }
}

}  // namespace
