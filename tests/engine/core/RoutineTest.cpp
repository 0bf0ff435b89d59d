/*
 * Checks when coroutines started on a component resume, and when they end. Host logs each Update
 * with its frame number, and the routines write to the same log, so the order of entries shows
 * where in a frame each wait finished. The tests count frames of 1/60 s exactly, so adding or
 * removing a Step shifts the expected numbers.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

struct Host : Component {
  std::vector<std::string> log;
  bool flag = false;
  void Update() override { log.push_back("Update" + std::to_string(Time::frameCount)); }
};

Routine Steps(Host* h) {
  h->log.push_back("begin");
  co_await NextFrame();
  h->log.push_back("after-next-frame" + std::to_string(Time::frameCount));
  // The wait starts in frame 2 and needs 30 frames: at frame 31 only 29/60 s have passed, so it
  // ends in frame 32.
  co_await WaitForSeconds(0.5f);
  h->log.push_back("after-seconds" + std::to_string(Time::frameCount));
  co_await WaitUntil([h] { return h->flag; });
  h->log.push_back("after-until" + std::to_string(Time::frameCount));
  co_await WaitForEndOfFrame();
  h->log.push_back("end-of-frame" + std::to_string(Time::frameCount));
}

TEST(Routines, AwaitablesResumeAfterUpdateInTheRightFrames) {
  engine::testing::Harness h;
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  h.Step();  // frame 1: Start, Update1
  host->StartCoroutine(Steps(host));
  EXPECT_EQ(host->log.back(), "begin") << "a routine runs at once up to its first wait";
  h.Step();  // frame 2
  EXPECT_EQ(host->log[host->log.size() - 2], "Update2") << "routines resume after the frame's updates";
  EXPECT_EQ(host->log.back(), "after-next-frame2");
  h.Step(29);  // frame 31: 29/60 s since frame 2
  EXPECT_EQ(host->log.back(), "Update31");
  h.Step();  // frame 32: 0.5 s
  EXPECT_EQ(host->log.back(), "after-seconds32");
  h.Step(3);
  // The condition was false through frames 33 to 35. Once it is true, both remaining waits end in
  // frame 36, because the end of the frame is still ahead when the condition is tested.
  host->flag = true;
  h.Step();  // frame 36
  EXPECT_EQ(host->log.back(), "end-of-frame36") << "until resumes in step 4, end of frame in step 6";
  EXPECT_EQ(host->log[host->log.size() - 2], "after-until36");
  EXPECT_EQ(host->runningRoutines(), 0u);
}

Routine Inner(Host* h) {
  co_await NextFrame();
  h->log.push_back("inner-done");
}
Routine Outer(Host* h) {
  // The outer routine goes on in the same frame in which the inner one ends, so a single Step
  // yields both entries.
  co_await Inner(h);
  h->log.push_back("outer-done");
}
Routine Forever(Host* h) {
  for (;;) {
    h->log.push_back("tick");
    co_await NextFrame();
  }
}

TEST(Routines, AwaitingARoutineAndStoppingWithTheComponent) {
  engine::testing::Harness h;
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  host->StartCoroutine(Outer(host));
  h.Step();
  ASSERT_GE(host->log.size(), 2u);
  EXPECT_EQ(host->log[host->log.size() - 2], "inner-done");
  EXPECT_EQ(host->log.back(), "outer-done");

  host->log.clear();
  // The first tick is logged inside this call. Deactivation then ends the routine and reactivation
  // does not revive it, so the count stays at 1.
  host->StartCoroutine(Forever(host));
  host->gameObject()->SetActive(false);  // deactivation ends routines
  host->gameObject()->SetActive(true);
  h.Step(3);
  EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "tick"), 1);

  auto* other = GameObject::Create("other")->AddComponent<Host>();
  other->StartCoroutine(Forever(other));
  // The object goes at the end of the first of the three steps; in the later two, a leftover
  // routine would write into a freed log.
  Destroy(other->gameObject());
  h.Step(3);  // the destroyed component's routine must not run (ASan checks the memory)
}

TEST(Routines, WaitForAsyncSceneLoad) {
  engine::testing::Harness h;
  SceneManager::Register("RoutineTarget", [] {});
  SceneManager::Register("RoutineHome", [] {});
  h.Load("RoutineHome");
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  // The load replaces the current scene, so without this the host and its waiting routine would be
  // destroyed before the last entry.
  DontDestroyOnLoad(host->gameObject());
  // The host is a parameter and not a capture: a coroutine keeps its parameters in its own frame,
  // while captures would die with the temporary lambda at the end of this statement.
  host->StartCoroutine([](Host* self) -> Routine {
    auto op = SceneManager::LoadSceneAsync("RoutineTarget");
    co_await WaitForOperation(op);
    self->log.push_back("loaded:" + SceneManager::GetActiveScene().name);
  }(host));
  h.Step(3);
  EXPECT_NE(std::find(host->log.begin(), host->log.end(), "loaded:RoutineTarget"), host->log.end());
}

}  // namespace
