// The fork-join team: every part of a job runs once, on its own thread, and Run returns only
// when all of them are done, job after job.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/ForkJoin.h"

namespace {

TEST(ForkJoin, RunsEveryPartOnceOnItsOwnThreadAndWaitsForAll) {
  engine::ForkJoin team(3);
  ASSERT_EQ(team.parts(), 3);
  std::mutex m;
  std::set<std::thread::id> threads;
  std::vector<int> runs(3, 0);
  team.Run([&](int part) {
    // The parts run at the same time, so one lock guards both the set and the counters; unguarded
    // inserts would be a data race.
    std::lock_guard<std::mutex> lock(m);
    threads.insert(std::this_thread::get_id());
    ++runs[size_t(part)];
  });
  EXPECT_EQ(runs, (std::vector<int>{1, 1, 1}));
  // Three different ids for three parts show that no thread took a second part in place of
  // another.
  EXPECT_EQ(threads.size(), 3u);
  EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "part 0 runs on the caller";
}

TEST(ForkJoin, ManyShortJobsInARowAreEachFinishedBeforeRunReturns) {
  for (int parts : {1, 2, 4}) {
    SCOPED_TRACE(parts);
    engine::ForkJoin team(parts);
    std::vector<int> slots(size_t(parts), 0);
    for (int job = 1; job <= 5000; ++job) {
      // The slots are plain ints: each part writes its own, and the caller may read them only
      // because Run has waited for the writers.
      team.Run([&](int part) { slots[size_t(part)] = job; });
      // Jobs count from 1, so the initial 0 cannot pass for a finished first job.
      for (int s : slots) ASSERT_EQ(s, job) << "a part of job " << job << " had not finished";
    }
  }
}

TEST(ForkJoin, AWorkerThatFellAsleepWakesForTheNextJob) {
  engine::ForkJoin team(2);
  std::atomic<int> done{0};
  team.Run([&](int) { ++done; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // long past the workers' wait
  team.Run([&](int) { ++done; });
  EXPECT_EQ(done.load(), 4);
}

TEST(ForkJoin, ASharedJobIsDoneWholeByWhoeverComesAndNoneIsInsideItAfter) {
  for (int parts : {1, 2, 4}) {
    SCOPED_TRACE(parts);
    engine::ForkJoin team(parts);
    for (int job = 0; job < 2000; ++job) {
      constexpr int kPieces = 37;
      // These live for one round of the loop, so a thread still inside after RunShared returned
      // would touch dead objects.
      std::atomic<int> next{0}, inside{0};
      std::vector<std::atomic<int>> done(kPieces);
      std::atomic<bool> callerCame{false};
      team.RunShared([&](int part) {
        ++inside;
        if (part == 0) callerCame = true;
        // Each next++ hands one index to one thread. A thread leaves at its first index of 37 or
        // more, so a latecomer may do no piece at all.
        for (int piece = next++; piece < kPieces; piece = next++) ++done[size_t(piece)];
        --inside;
      });
      ASSERT_TRUE(callerCame.load()) << "the caller takes part";
      ASSERT_EQ(inside.load(), 0) << "job " << job << " still had a thread inside";
      for (int piece = 0; piece < kPieces; ++piece) ASSERT_EQ(done[size_t(piece)].load(), 1) << piece;
    }
    // Plain jobs still reach every part after shared ones.
    std::atomic<int> runs{0};
    team.Run([&](int) { ++runs; });
    EXPECT_EQ(runs.load(), parts);
  }
}

TEST(ForkJoin, AvailableProcessorsIsAtLeastOne) { EXPECT_GE(engine::ForkJoin::AvailableProcessors(), 1); }

}  // namespace
