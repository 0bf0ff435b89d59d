// The soak: the autoplay bot plays the whole journey (title, five stages, the staff roll and back
// to the title) again and again in one process, against a local feed. Under the sanitizer build
// LeakSanitizer checks at exit that nothing leaked; here each return to the title must find the
// same number of live objects and no growing heap. VELMORA_SOAK_JOURNEYS sets the number of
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
#include "engine/platform/CommandLine.h"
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
#include <sanitizer/allocator_interface.h>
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
    // A journey ends when the title opens again after the staff roll.
    bool rolled = false;
    auto back = [&] {
      for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i] == "StaffRoll") rolled = true;
        if (rolled && scenes[i] == "TitleScene") return true;
      }
      return false;
    };
    ASSERT_TRUE(h.StepUntil(back, 60 * 60 * 15)) << "journey " << j + 1 << " did not come back to the title";
    h.Step(120);  // the title settles
    scenes.clear();
    h.logs.clear();
    h.trace.clear();
    h.logs.shrink_to_fit();
    h.trace.shrink_to_fit();
    malloc_trim(0);
    marks.push_back({engine::ObjectDB::LiveCount(), HeapInUse()});
    std::printf("journey %d: %zu live objects, %zu bytes in use\n", j + 1, marks.back().liveObjects, marks.back().heap);
  }
  engine::SceneManager::RemoveLoadedListener(listener);
  AutoPlay::Enabled = false;
  for (size_t j = 1; j < marks.size(); ++j) {
    EXPECT_EQ(marks[j].liveObjects, marks[0].liveObjects) << "journey " << j + 1;
    // Caches (fonts, pictures, sounds) fill in the first journey; later ones add nothing lasting.
    EXPECT_LE(marks[j].heap, marks[0].heap + (256u << 10)) << "journey " << j + 1;
  }
}

}  // namespace
