#pragma once
// A small team of threads for work split into parts: Run hands part 0 to the calling thread and
// the others to the team's workers, and returns when every part is done. Workers wait a moment
// for the next job before they sleep, so that a frame's many short jobs do not pay for a wake-up
// each. A build without threads (the page, unless it is built with them) has no workers: the
// calling thread is the whole team (parts() is 1).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ForkJoin {
 public:
  /// A team of `parts` (at least 1): parts - 1 worker threads (none without threads).
  explicit ForkJoin(int parts);
  ~ForkJoin();
  ForkJoin(const ForkJoin&) = delete;
  ForkJoin& operator=(const ForkJoin&) = delete;
  [[nodiscard]] int parts() const { return static_cast<int>(workers_.size()) + 1; }
  /// Calls job(part) once for every part 0 .. parts() - 1, concurrently; part 0 on this thread.
  void Run(const std::function<void(int)>& job);
  /// Calls job(part) on this thread (part 0) and on each worker that comes to it before this
  /// thread's call has returned; returns once no call is under way. A job that shares out its
  /// work as it goes (a counter of the pieces taken) is thus done whole by whoever is there: a
  /// worker the system has not yet run delays nothing.
  void RunShared(const std::function<void(int)>& job);
  /// The processors this process may run on (its affinity), at least 1.
  static int AvailableProcessors();

 private:
  void Work(int part);
  // Hands the job to the workers (shared: for RunShared).
  void Publish(const std::function<void(int)>& job, bool shared);
  // Spins a while, then yields, until done() holds.
  static void WaitUntil(const std::function<bool()>& done);
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void(int)>* job_ = nullptr;
  // The job is one of RunShared's: its generation while workers may still join it (0 once
  // closed), and how many are inside it.
  bool shared_ = false;
  std::atomic<uint64_t> open_{0};
  std::atomic<int> inside_{0};
  std::atomic<uint64_t> generation_{0};
  std::atomic<int> pending_{0};
  std::atomic<int> sleepers_{0};
  bool stop_ = false;
};

}  // namespace engine
