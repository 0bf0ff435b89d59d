#include "engine/core/ForkJoin.h"

#include <sched.h>

#include <algorithm>

namespace engine {
namespace {
// How many times a worker looks for the next job before it sleeps (a few tens of microseconds).
constexpr int kSpins = 4000;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}
}  // namespace

ForkJoin::ForkJoin(int parts) {
  // Without threads (the page, unless built with them) the calling thread is the whole team.
  if (!VELMORA_HAVE_THREADS) return;
  for (int part = 1; part < std::max(1, parts); ++part) workers_.emplace_back([this, part] { Work(part); });
}

ForkJoin::~ForkJoin() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

int ForkJoin::AvailableProcessors() {
  if (!VELMORA_HAVE_THREADS) return 1;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

void ForkJoin::Run(const std::function<void(int)>& job) {
  if (workers_.empty()) {
    job(0);
    return;
  }
  Publish(job, false);
  job(0);
  WaitUntil([this] { return pending_.load(std::memory_order_acquire) == 0; });
}

void ForkJoin::RunShared(const std::function<void(int)>& job) {
  if (workers_.empty()) {
    job(0);
    return;
  }
  Publish(job, true);
  job(0);
  // No worker joins from now on; those inside finish what they took.
  open_.store(0);
  WaitUntil([this] { return inside_.load() == 0; });
}

void ForkJoin::Publish(const std::function<void(int)>& job, bool shared) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    shared_ = shared;
    if (!shared) pending_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
    const uint64_t generation = generation_.fetch_add(1) + 1;
    if (shared) open_.store(generation);
  }
  if (sleepers_.load(std::memory_order_acquire) > 0) wake_.notify_all();
}

void ForkJoin::WaitUntil(const std::function<bool()>& done) {
  for (int spins = 0; !done(); ++spins)
    if (spins < kSpins)
      Relax();
    else
      std::this_thread::yield();
}

void ForkJoin::Work(int part) {
  uint64_t seen = 0;
  for (;;) {
    uint64_t now = generation_.load(std::memory_order_acquire);
    for (int spins = 0; now == seen && spins < kSpins; ++spins) {
      Relax();
      now = generation_.load(std::memory_order_acquire);
    }
    const std::function<void(int)>* job = nullptr;
    bool shared = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (now == seen) {
        sleepers_.fetch_add(1, std::memory_order_acq_rel);
        wake_.wait(lock, [&] { return stop_ || generation_.load(std::memory_order_acquire) != seen; });
        sleepers_.fetch_sub(1, std::memory_order_acq_rel);
      }
      if (stop_) return;
      seen = generation_.load(std::memory_order_acquire);
      job = job_;
      shared = shared_;
    }
    if (!shared) {
      (*job)(part);
      pending_.fetch_sub(1, std::memory_order_acq_rel);
      continue;
    }
    // A shared job: joined only while it is open (the count first, so that the caller, closing
    // it, either sees this worker inside or this worker sees it closed).
    inside_.fetch_add(1);
    if (open_.load() == seen) (*job)(part);
    inside_.fetch_sub(1);
  }
}

}  // namespace engine
