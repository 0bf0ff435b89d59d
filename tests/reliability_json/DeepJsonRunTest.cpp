// The whole game meeting the deep document: a publisher service and a cloud that answer it to
// every request, and a leaderboard file that holds it. The game starts, reaches its scenes and
// exits cleanly; each answer ends in its failure path.
#include <filesystem>
#include <fstream>

#include "DeepJson.h"
#include "engine/testing/LocalHttpServer.h"
#include "tests/e2e/journey/JourneyFixture.h"

namespace {

using engine::testing::HttpRequest;
using engine::testing::HttpResponse;

// Refusals are counted by how the log text ends, because each reader puts its own source in front
// of the shared wording.
struct DeepJsonRun : StoryJourney {
  int Refusals() const {
    int n = 0;
    for (auto& l : Events("log")) n += l["text"].get<std::string>().ends_with(deepjson::kRefused);
    return n;
  }
};

TEST_F(DeepJsonRun, AFeedAndACloudAnsweringADeepDocumentLeaveTheStartRunningToTheTitle) {
  engine::testing::LocalHttpServer service([](const HttpRequest&) { return HttpResponse(200, deepjson::Document()); });
  ASSERT_TRUE(service.ok());
  auto r = Play("wait-scene TitleScene\nwait 240\n",
                "--feed-host " + service.url() + " --cloud-url " + service.url() + "/api --cloud-timeout-ms 2500");
  ASSERT_EQ(r.code, 0) << r.output.substr(0, 4000);
  EXPECT_EQ(Scenes().back(), "TitleScene");
  int feeds = 0;
  // The feed and the cloud share one server, so the /ads/ part of the address is what tells feed
  // requests from the cloud's under /api.
  for (auto& e : Events("http")) feeds += e["url"].get<std::string>().find("/ads/") != std::string::npos;
  EXPECT_GE(feeds, 2) << "the advert settings and the panel both asked";
  // With the minimum of two feed requests this asks for three refusals. It is a lower bound, so
  // further refused cloud answers do not break it.
  EXPECT_GE(Refusals(), feeds + 1) << "every feed answer and the cloud's login answer were refused";
  bool closed = false;
  for (auto& l : Events("log")) {
    std::string text = l["text"];
    closed = closed || (text.starts_with("Url is not reachable ") && text.ends_with(" skip loading"));
  }
  EXPECT_TRUE(closed) << "the panel closed through its failure step";
}

TEST_F(DeepJsonRun, ADeepLeaderboardFileIsReplacedWhenTheContinueReportsTheScore) {
  std::filesystem::create_directories(data());
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the game starts.
  std::ofstream(data() + "/leaderboard.json") << deepjson::Document(R"({"Score":[9],"x":)");
  auto r = Play("wait-scene DemoMainContinue\nwait 60\n", "--autoplay --autoplay-lose 1");
  ASSERT_EQ(r.code, 0) << r.output.substr(0, 4000);
  ASSERT_EQ(Events("leaderboard").size(), 1u);
  EXPECT_EQ(Refusals(), 1);
  std::ifstream in(data() + "/leaderboard.json");
  auto board = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(board.is_object()) << "a new board was written";
  // One key shows that the planted "x" is gone, and one score rather than two that the old 9 was
  // not carried over.
  EXPECT_EQ(board.size(), 1u);
  EXPECT_EQ(board["Score"].size(), 1u);
}

}  // namespace
