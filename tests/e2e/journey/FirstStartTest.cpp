// A new player's first start, as the installation comes: a fresh data directory, no publisher
// service, nothing set by the operators. It plays to the staff roll without an error, keeps the
// terminal for what is wrong, writes its log file, seeds the cloud's title data once and leaves
// the operators' values alone.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/e2e/journey/JourneyFixture.h"

namespace {

namespace fs = std::filesystem;
using TitleData = std::map<std::string, std::string>;

// The title data a new installation plays with.
const TitleData kDefaults = {{"rewardAdsAdmob", "70"}, {"rewardAdsHost", "30"},  {"rewardAdsPangle", "30"},
                             {"interAdsAdmob", "70"},  {"interAdsPangle", "30"}, {"interstitialAdsInterval", "300"},
                             {"reviewWinCount", "5"},  {"reviewStageIndex", "1"}};

struct FirstStart : StoryJourney {
  std::string Cloud(const std::string& args) {
    auto r = engine::testing::RunCommand(std::string(VELMORA_CLOUD_TOOL) + " --data-dir " + data() + " " + args);
    EXPECT_EQ(r.code, 0) << args << ": " << r.output;
    return r.output;
  }
  TitleData Title() {
    TitleData out;
    std::istringstream in(Cloud("title-data"));
    for (std::string line; std::getline(in, line);)
      if (size_t tab = line.find('\t'); tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    return out;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(line);
    return out;
  }
  std::vector<std::string> LogTexts(const char* level) const {
    std::vector<std::string> out;
    for (auto& l : Events("log"))
      if (l["level"] == level) out.push_back(l["text"]);
    return out;
  }
};

TEST_F(FirstStart, PlaysToTheStaffRollWithoutAnErrorAndTheTerminalShowsOnlyWarnings) {
  auto r = Run("--autoplay --until-scene StaffRoll");
  ASSERT_EQ(r.code, 0) << r.output;
  ASSERT_FALSE(Scenes().empty());
  EXPECT_EQ(Scenes().back(), "StaffRoll");
  EXPECT_EQ(LogTexts("error"), std::vector<std::string>{}) << "a fresh start logs no error";
  for (const std::string& line : Lines(r.output)) EXPECT_TRUE(line.starts_with("[warning] ")) << line;
  EXPECT_EQ(Title(), kDefaults) << "every title-data key the game reads is there";

  // Every line still reaches the trace and the log file.
  std::string log = Read(data() + "/velmora.log");
  ASSERT_FALSE(LogTexts("info").empty());
  for (auto& l : Events("log")) EXPECT_NE(log.find(l["text"].get<std::string>()), std::string::npos) << l["text"];
}

TEST_F(FirstStart, VerboseShowsEveryLineOnTheTerminal) {
  auto r = Run("--frames 30 --verbose");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("[info] SaveData Not Found"), std::string::npos) << r.output;
}

TEST_F(FirstStart, WithoutAPublisherServiceTheFeedAndTheAdvertSettingsAreSkippedWithOneInfoLine) {
  // The start counter asks for the feed two seconds after the start.
  auto r = Play("wait-scene TitleScene\nwait 240\n", "");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(Events("http").empty()) << "nothing is requested";
  int notes = 0;
  for (const std::string& text : LogTexts("info")) notes += text.find("no publisher web service") != std::string::npos;
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(LogTexts("error"), std::vector<std::string>{});
  EXPECT_EQ(LogTexts("warning"), std::vector<std::string>(3, "[VornaksAdPCStub::Init] Init VornaksAdPCStub"))
      << "the desktop advert stub's own warnings and nothing else";
  EXPECT_TRUE(Logged("app start times1")) << "the start is counted";
}

TEST_F(FirstStart, OperatorsTitleValuesWinOverTheDefaultsAndWhatTheyClearStaysCleared) {
  // Before the first start: one value set, one cleared.
  Cloud("set-title reviewWinCount 9");
  Cloud("clear-title reviewStageIndex");
  const std::string script = "wait-scene TitleScene\nwait 120\n";
  ASSERT_EQ(Play(script, "").code, 0);
  TitleData expected = kDefaults;
  expected["reviewWinCount"] = "9";
  expected.erase("reviewStageIndex");
  EXPECT_EQ(Title(), expected);
  EXPECT_EQ(LogTexts("error"), std::vector<std::string>{"No key in title data result: reviewStageIndex"})
      << "the game reads what the operators left";

  // After it: the seeding does not come back over them.
  Cloud("set-title interstitialAdsInterval 120");
  Cloud("clear-title rewardAdsHost");
  ASSERT_EQ(Play(script, "").code, 0);
  expected["interstitialAdsInterval"] = "120";
  expected.erase("rewardAdsHost");
  EXPECT_EQ(Title(), expected);
}

// A headless run's frames do not race the disk: each of the cloud's answers comes in the frame
// after its request, however long the database file takes (here another connection holds it
// locked for a while, as the operator tool may).
TEST_F(FirstStart, TheCloudsAnswersComeTheFrameAfterTheirRequestsHoweverSlowTheFile) {
  Cloud("title-data");  // the database is there
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data() + "/cloud.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  auto r = Run("--frames 20");
  release.join();
  ASSERT_EQ(r.code, 0) << r.output;
  std::map<long long, long long> askedAt;  // request id -> frame
  int answered = 0;
  for (auto& e : Events("cloud")) {
    if (!e.contains("outcome")) {
      askedAt[e["id"].get<long long>()] = e["frame"].get<long long>();
      continue;
    }
    ++answered;
    EXPECT_EQ(e["outcome"], "ok") << e.dump();
    ASSERT_TRUE(askedAt.contains(e["id"].get<long long>())) << e.dump();
    EXPECT_EQ(e["frame"].get<long long>(), askedAt[e["id"].get<long long>()] + 1) << e.dump();
  }
  EXPECT_GE(answered, 2) << "the login and the title data are answered";
  EXPECT_EQ(answered, static_cast<int>(askedAt.size()));
}

TEST_F(FirstStart, TheLogFileKeepsTheLastThreeRuns) {
  const char* languages[] = {"ja", "en", "zh-Hant", "zh-Hans"};
  for (const char* lang : languages) ASSERT_EQ(Run(std::string("--frames 3 --lang ") + lang).code, 0);
  EXPECT_NE(Read(data() + "/velmora.log").find("SaveData Found! : 3"), std::string::npos);
  EXPECT_NE(Read(data() + "/velmora.log.1").find("SaveData Found! : 2"), std::string::npos);
  EXPECT_NE(Read(data() + "/velmora.log.2").find("SaveData Found! : 1"), std::string::npos);
  EXPECT_FALSE(fs::exists(data() + "/velmora.log.3"));
}

TEST_F(FirstStart, TheSummaryNamesTheScenesTheDuelsTheScoreAndWhereTheFilesAre) {
  auto r = Run("--autoplay --autoplay-lose 2 --until-scene StaffRoll --summary");
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string& out = r.output;
  EXPECT_NE(out.find("StartUp, TitleScene, DemoMain, Loading, GameMainS1, GameMainS2, DemoMainContinue"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("StaffRoll\n"), std::string::npos) << out;
  EXPECT_NE(out.find("duel 1: won\n"), std::string::npos) << out;
  EXPECT_NE(out.find("duel 2: lost 1, then won\n"), std::string::npos) << out;
  // The bot may lose a later duel once or twice on its own before it wins it.
  for (int stage = 3; stage <= 5; ++stage)
    EXPECT_TRUE(std::regex_search(out, std::regex("duel " + std::to_string(stage) + ": (lost [0-9]+, then )?won\n")))
        << out;
  EXPECT_NE(out.find("score: " + Final()["state"]["Score"].dump() + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("saves: " + data() + " "), std::string::npos) << out;
  EXPECT_NE(out.find("log: " + data() + "/velmora.log\n"), std::string::npos) << out;
  // Run from the build tree: the source assets with the built sounds laid over them.
  EXPECT_NE(out.find("assets: " VELMORA_ASSET_DIR " (built ones from " VELMORA_ASSET_OVERLAY_DIR ")\n"),
            std::string::npos)
      << out;
}

}  // namespace
