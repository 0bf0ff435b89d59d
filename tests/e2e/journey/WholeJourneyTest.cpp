// The whole game as a player meets it: launch, the title, five stages with their stories and
// duels (one duel lost and continued on the way), the tea break, the final win, the staff roll
// and the return to the title, played by the autoplay bot against a configured cloud and feed.
#include <algorithm>
#include <fstream>

#include "engine/testing/LocalHttpServer.h"
#include "tests/e2e/journey/JourneyFixture.h"

namespace {

using engine::testing::HttpRequest;
using engine::testing::HttpResponse;

struct WholeJourney : StoryJourney {
  // The publisher's service: advert settings, a feed of one recommended game and its picture.
  engine::testing::LocalHttpServer feed{[this](const HttpRequest& q) {
    if (q.path.starts_with("/ads/"))
      return HttpResponse(
          200, R"({"Items": [{"Link": "https://games.example/1", "Image": ")" + feedUrl() +
                   R"(/pic.png"}], "Layout": "layout_normal", "cfg_show_rate": "3", "inst_interval": "45"})");
    if (q.path == "/pic.png") return HttpResponse(200, kPixelPng);
    return HttpResponse(404, "");
  }};
  std::string feedUrl() const { return feed.url(); }
  // A 1 x 1 PNG picture.
  static inline const std::string kPixelPng = std::string(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
      "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4"
      "\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\xf8\x0f\x04\x00"
      "\x09\xfb\x03\xfd\xfb\x5e\x6b\x2b\x00\x00\x00\x00\x49\x45\x4e\x44"
      "\xae\x42\x60\x82",
      68);

  void SetTitleData() {
    const std::pair<const char*, const char*> keys[] = {{"rewardAdsAdmob", "1"},  {"rewardAdsHost", "1"},
                                                        {"rewardAdsPangle", "1"}, {"interAdsAdmob", "1"},
                                                        {"interAdsPangle", "1"},  {"interstitialAdsInterval", "60"},
                                                        {"reviewWinCount", "3"},  {"reviewStageIndex", "2"}};
    for (auto& [key, value] : keys) {
      auto r = engine::testing::RunCommand(std::string(VELMORA_CLOUD_TOOL) + " --data-dir " + data() + " set-title " +
                                           key + " " + value);
      ASSERT_EQ(r.code, 0) << r.output;
    }
  }
};

// Stage 2's first duel is given away: the continue passes the caution and the rewarded movie.
TEST_F(WholeJourney, FromLaunchThroughFiveStagesAndALostDuelToTheStaffRollAndBackToTheTitle) {
  ASSERT_TRUE(feed.ok());
  SetTitleData();
  auto r = Play("wait-scene StaffRoll\nwait-scene TitleScene\nwait 120\n",
                "--autoplay --autoplay-lose 2 --feed-host " + feed.url());
  ASSERT_EQ(r.code, 0) << r.output;

  // The journey's scenes in order; lost duels may add continues (and their battles) between them.
  const std::vector<std::string> journey = {
      "StartUp",    "TitleScene",       "DemoMain",      "Loading", "GameMainS1", "DemoMain",         "Loading",
      "GameMainS2", "DemoMainContinue", "AdRewordMovie", "Loading", "GameMainS2", "DemoMainTeaBreak", "DemoMain",
      "Loading",    "GameMainS3",       "DemoMain",      "Loading", "GameMainS4", "DemoMain",         "Loading",
      "GameMainS5", "DemoMain",         "StaffRoll",     "StartUp", "TitleScene"};
  auto scenes = Scenes();
  ASSERT_GE(scenes.size(), journey.size());
  EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 12),
            std::vector<std::string>(journey.begin(), journey.begin() + 12))
      << "up to the continued duel of stage 2";
  size_t at = 0;
  for (const std::string& s : scenes)
    if (at < journey.size() && s == journey[at]) ++at;
  EXPECT_EQ(at, journey.size());
  EXPECT_EQ(scenes.back(), "TitleScene");
  // Every continue goes through the rewarded movie (stages 2 to 5, nothing bought) to its duel.
  for (size_t i = 0; i + 3 < scenes.size(); ++i)
    if (scenes[i] == "DemoMainContinue") {
      EXPECT_EQ(scenes[i + 1], "AdRewordMovie");
      EXPECT_EQ(scenes[i + 2], "Loading");
      EXPECT_EQ(scenes[i + 3], scenes[i - 1]) << "the same duel again";
    }
  EXPECT_EQ(Final()["settings"]["int"]["ContinueMessage"], 1) << "the caution was shown and tapped away";

  // Each stage won once; the lost duels count nothing.
  auto ints = Final()["settings"]["int"];
  for (int stage = 0; stage < 5; ++stage) EXPECT_EQ(ints["winCount" + std::to_string(stage)], 1) << stage;
  EXPECT_EQ(ints["winCount_sum"], 5);

  // The leaderboard hears the score of every lost duel at its continue and the final score.
  auto reports = Events("leaderboard");
  size_t continues = std::count(scenes.begin(), scenes.end(), "DemoMainContinue");
  ASSERT_EQ(reports.size(), continues + 1);
  for (auto& e : reports) EXPECT_EQ(e["board"], "Score");
  EXPECT_EQ(reports.back()["score"], Final()["state"]["Score"]);
  EXPECT_GT(reports.back()["score"].get<long long>(), 0);
  std::ifstream board(data() + "/leaderboard.json");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(board), {}).find(reports.back()["score"].dump()),
            std::string::npos);

  // Back on the title with five wins (more than the remote three), the review is requested.
  EXPECT_FALSE(Events("review").empty());
  EXPECT_TRUE(Logged("Request rating"));

  for (auto& l : Events("log")) EXPECT_NE(l["level"], "error") << l["text"];
}

}  // namespace
