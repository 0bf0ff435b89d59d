// The whole game against a faulty publisher feed and a faulty cloud service: the headless runner
// keeps stepping frames while the requests hang or fail, reaches the title and exits cleanly;
// the feed's panel and the advert settings end in their failure paths.
#include <gtest/gtest.h>

#include <fstream>

#include "NetworkFaults.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using netfaults::Fault;
using netfaults::FaultCase;
using netfaults::FaultyHost;

struct HeadlessFault : ::testing::TestWithParam<FaultCase> {
  engine::testing::TempDir dir;
};

TEST_P(HeadlessFault, TheGameKeepsSteppingFramesAndReachesTheTitle) {
  FaultyHost host(GetParam().fault);
  ASSERT_TRUE(host.ok());
  std::string in = dir.path() + "/in.txt", trace = dir.path() + "/t.jsonl";
  // Long enough after the title for the slowest of the requests (2 s) to end.
  std::ofstream(in) << "wait-scene TitleScene\nwait 240\n";
  auto r = engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + dir.path() +
                                       "/data --trace " + trace + " --input " + in + " --feed-host " + host.base() +
                                       " --cloud-url " + host.base() + "/api --cloud-timeout-ms 2500");
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = engine::testing::ReadJsonLines(trace);
  bool title = false;
  for (auto& e : EventsOfType(lines, "scene")) title = title || e["name"] == "TitleScene";
  EXPECT_TRUE(title);
  // The feed (the panel and the advert settings) was asked and failed; frames went on meanwhile.
  int feeds = 0;
  for (auto& e : EventsOfType(lines, "http")) {
    std::string url = e["url"];
    if (url.find("/ads/") == std::string::npos) continue;
    ++feeds;
    bool answered = e["outcome"] == "success";
    EXPECT_TRUE(!answered || e["status"] == 500) << e.dump();
    if (GetParam().fault == Fault::Silent) {
      EXPECT_EQ(e["outcome"], "timeout");
      // Asked in the first frames; had the frames stopped while it hung, it would end there too
      // (a slow machine steps fewer frames in the timeout, so the bound stays low).
      EXPECT_GE(e["frame"].get<int>(), 10) << "the frames stopped while the request hung";
    }
  }
  EXPECT_GE(feeds, 1);
  bool closed = false;
  for (auto& e : EventsOfType(lines, "log")) {
    std::string text = e["text"];
    closed = closed || (text.starts_with("Url is not reachable ") && text.ends_with(" skip loading"));
  }
  EXPECT_TRUE(closed) << "the panel closed through its failure step";
}

INSTANTIATE_TEST_SUITE_P(Faults, HeadlessFault, ::testing::ValuesIn(netfaults::kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
