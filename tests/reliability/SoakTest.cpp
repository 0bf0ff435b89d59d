// The soak: the autoplay bot plays the whole journey (title, five stages, the staff roll and back
// to the title) again and again in one process, against a local feed. Under the sanitizer build
// LeakSanitizer checks at exit that nothing leaked; here every staff roll must find the same
// number of live objects, and a long soak a heap that stops growing. VELMORA_SOAK_JOURNEYS sets the number of
// journeys (2 by default; tools/crash-trials.sh runs 50).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "autoplay/AutoPlay.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/mobile/Analytics.h"
#include "engine/platform/mobile/AnalyticsSdk.h"
#include "engine/testing/Harness.h"
#include "engine/testing/LocalHttpServer.h"
#include "scenes/Scenes.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#endif
#ifdef VELMORA_ASAN
// The sanitizer runtime's count of bytes the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t HeapInUse() {
#ifdef VELMORA_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

int JourneysWanted() {
  const char* v = std::getenv("VELMORA_SOAK_JOURNEYS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 2;
}

TEST(Soak, TheAutoplayJourneyAgainAndAgainLeaksNothingAndDoesNotGrow) {
  using engine::testing::HttpRequest;
  using engine::testing::HttpResponse;
  engine::testing::LocalHttpServer feed{[](const HttpRequest& q) {
    if (q.path.starts_with("/ads/"))
      return HttpResponse(200,
                          R"({"Items": [], "Layout": "layout_normal", "cfg_show_rate": "3", "inst_interval": "45"})");
    return HttpResponse(404, "");
  }};
  ASSERT_TRUE(feed.ok());
  scenes::RegisterAll();
  engine::testing::Harness h;
  ASSERT_TRUE(engine::CommandLine::Find("--feed-host")->onValue(feed.url()));
  AutoPlay::Enabled = true;
  std::vector<std::string> scenes;
  int listener = engine::SceneManager::AddLoadedListener(
      [&](const engine::Scene& s, engine::LoadSceneMode) { scenes.push_back(s.name); });
  h.Load("StartUp");

  const int journeys = JourneysWanted();
  struct Mark {
    size_t liveObjects, heap;
  };
  std::vector<Mark> marks;
  for (int j = 0; j < journeys; ++j) {
    // A journey runs from the title through the five stages into the staff roll; the next one
    // begins as the roll hands back to the title. Marks are taken in the roll, which is the same
    // every time (the title's offers and requests depend on the counts so far).
    auto back = [&] {
      bool title = false;
      for (auto& name : scenes) {
        if (name == "TitleScene") title = true;
        if (title && name == "StaffRoll") return true;
      }
      return false;
    };
    long long frames = engine::Time::frameCount;
    ASSERT_TRUE(h.StepUntil(back, 60 * 60 * 15)) << "journey " << j + 1 << " did not come back to the title";
    std::string seen;
    for (auto& s : scenes) seen += s + " ";
    std::printf("journey %d: %lld frames: %s\n", j + 1, engine::Time::frameCount - frames, seen.c_str());
    h.Step(120);
    scenes.clear();
    // The test's own records of what happened (logs, trace, analytics calls) are not the game's.
    engine::Analytics::Reset();
    engine::AnalyticsSdkLog::ClearCalls();
    h.logs.clear();
    h.trace.clear();
    h.logs.shrink_to_fit();
    h.trace.shrink_to_fit();
    h.renderer().ClearCaches();  // the rasterised textures: a cache with a fixed budget
    malloc_trim(0);
    marks.push_back({engine::ObjectDB::LiveCount(), HeapInUse()});
    std::printf("journey %d: %zu live objects, %zu bytes in use\n", j + 1, marks.back().liveObjects, marks.back().heap);
  }
  engine::SceneManager::RemoveLoadedListener(listener);
  AutoPlay::Enabled = false;
  for (size_t j = 1; j < marks.size(); ++j)
    EXPECT_EQ(marks[j].liveObjects, marks[0].liveObjects) << "journey " << j + 1;
  // Fonts, pictures and sounds load in the first journeys (the renderer's texture cache is emptied
  // before each mark); after that a long soak must stay flat.
  if (marks.size() >= 10) {
    EXPECT_LE(marks.back().heap, marks[marks.size() / 2].heap + (1u << 20))
        << "the heap grew from journey " << marks.size() / 2 + 1 << " to journey " << marks.size();
  }
}

}  // namespace
