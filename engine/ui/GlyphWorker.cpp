/*
 * Splits a batch of items between the calling thread and one background thread, and runs posted
 * tasks in order on the latter. Both threads claim indices from a shared atomic counter, so the
 * faster one does more. The batch lives on the caller's stack, so ForEach withdraws it and waits
 * for the worker to leave before going on to the declined items.
 */
#include "engine/ui/GlyphWorker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

// One ForEach in progress: items are claimed from `next`; the worker marks those it declines.
struct Job {
  int n = 0;
  const std::function<bool(int, int)>* item = nullptr;
  std::atomic<int> next{0};
  // One byte per item, so both threads can work on neighbouring items; vector<bool> would pack
  // them into shared words.
  std::vector<char> declined;
  bool workerInside = false;  // guarded by the worker's mutex
};

class Worker {
 public:
  Worker() : thread_([this] { Run(); }) {}
  // Stopping is checked before the queue, so tasks still waiting are dropped; one already running
  // is finished first.
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
  }

  void ForEach(int n, const std::function<bool(int, int)>& item, const std::function<void()>& between) {
    Job job;
    job.n = n;
    job.item = &item;
    job.declined.assign(size_t(n), 0);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
    }
    wake_.notify_all();
    // fetch_add hands out each index once; the counter may run past n, which ends the loop.
    for (int i; (i = job.next.fetch_add(1)) < n;) {
      item(i, 0);
      if (between) between();
    }
    {
      // The worker may not join any more; wait for the items it claimed.
      std::unique_lock<std::mutex> lock(mutex_);
      job_ = nullptr;
      done_.wait(lock, [&] { return !job.workerInside; });
    }
    // The worker's marks are visible here because it took the mutex after its last item. These
    // repeats do not call `between`, so a caller must collect their results afterwards.
    for (int i = 0; i < n; ++i)
      if (job.declined[size_t(i)]) item(i, 0);
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !tasks_.empty() || job_; });
      if (stop_) return;
      // Tasks come before the job, so a face opening posted ahead of a batch is done before the
      // worker joins it.
      if (!tasks_.empty()) {
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
        continue;
      }
      Job* job = job_;
      job_ = nullptr;  // joined once
      // Set under the same lock that takes the job, so the caller cannot find the worker outside
      // while it holds the pointer.
      job->workerInside = true;
      lock.unlock();
      for (int i; (i = job->next.fetch_add(1)) < job->n;)
        if (!(*job->item)(i, 1)) job->declined[size_t(i)] = 1;
      lock.lock();
      job->workerInside = false;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::function<void()>> tasks_;
  Job* job_ = nullptr;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

Worker& worker() {
  static Worker w;
  return w;
}
}  // namespace

void GlyphWorker::Post(std::function<void()> task) {
  // Without threads the task runs at once, on the calling thread.
  if (!VELMORA_HAVE_THREADS) return task();
  worker().Post(std::move(task));
}

void GlyphWorker::ForEach(int n, const std::function<bool(int, int)>& item, const std::function<void()>& between) {
  if (n <= 0) return;
  if (n == 1 || !VELMORA_HAVE_THREADS) {
    for (int i = 0; i < n; ++i) {
      item(i, 0);
      if (between) between();
    }
    return;
  }
  worker().ForEach(n, item, between);
}

}  // namespace engine
