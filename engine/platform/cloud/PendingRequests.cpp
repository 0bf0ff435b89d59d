/*
 * Follows each request from start to outcome: Begin stores an entry with a deadline, Succeed and
 * Fail queue a main-thread task that takes the entry out, and Poll takes out the overdue ones.
 * Whichever removes the entry from the map first decides the outcome, so a request is delivered at
 * most once. The map sits behind a mutex in shared state that queued tasks hold only weakly, so
 * they do nothing once the object is destroyed.
 */
#include "engine/platform/cloud/PendingRequests.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"

namespace engine::cloud::detail {
namespace {
// Traces a failed request and hands the error to its caller.
void DeliverError(uint64_t id, const std::string& request, const CloudClient::ErrorCallback& onError,
                  const CloudError& error) {
  Trace::Emit("cloud", {{"request", request},
                        {"id", id},
                        {"outcome", "error"},
                        {"code", ErrorCodeName(error.code)},
                        {"message", error.errorMessage}});
  if (onError) onError(error);
}
}  // namespace

PendingRequests::PendingRequests(std::chrono::milliseconds timeout)
    : shared_(std::make_shared<Shared>()), timeout_(timeout) {
  // The address tells the hooks of two live objects apart; it stays fixed because the class can be
  // neither copied nor moved.
  hookKey_ = "cloud.requests." + std::to_string(reinterpret_cast<uintptr_t>(this));
}

PendingRequests::~PendingRequests() {
  // The hook calls Poll through a raw this, so it must not outlive the object.
  if (Engine* e = Engine::Current()) e->RemoveHook(Phase::Input, hookKey_);
}

uint64_t PendingRequests::Begin(const std::string& request, CloudClient::ErrorCallback onError,
                                nlohmann::ordered_json details) {
  uint64_t id = nextId_++;
  // Checked at every request, so the hook is also set when an engine exists only after this object
  // was built.
  if (Engine* e = Engine::Current(); e && !e->HasHook(Phase::Input, hookKey_))
    e->SetHook(Phase::Input, hookKey_, [this] { Poll(); });
  {
    std::lock_guard lock(shared_->mutex);
    shared_->entries[id] = Entry{request, std::move(onError), std::chrono::steady_clock::now() + timeout_};
  }
  nlohmann::ordered_json event = {{"request", request}, {"id", id}};
  for (auto& [k, v] : details.items()) event[k] = v;
  Trace::Emit("cloud", std::move(event));
  return id;
}

void PendingRequests::Post(uint64_t id, std::function<void(Entry&)> deliver) {
  std::weak_ptr<Shared> weak = shared_;
  Engine::Post([weak, id, deliver = std::move(deliver)] {
    auto shared = weak.lock();
    if (!shared) return;
    Entry entry;
    {
      std::lock_guard lock(shared->mutex);
      auto it = shared->entries.find(id);
      if (it == shared->entries.end()) return;  // timed out before
      // The entry is taken out under the lock, but deliver runs after its release: a callback may
      // start a new request, and Begin locks the same non-recursive mutex.
      entry = std::move(it->second);
      shared->entries.erase(it);
    }
    deliver(entry);
  });
}

void PendingRequests::Succeed(uint64_t id, std::function<void()> deliver) {
  Post(id, [id, deliver = std::move(deliver)](Entry& e) {
    Trace::Emit("cloud", {{"request", e.request}, {"id", id}, {"outcome", "ok"}});
    if (deliver) deliver();
  });
}

void PendingRequests::Fail(uint64_t id, CloudError error) {
  Post(id, [id, error = std::move(error)](Entry& e) mutable {
    // The name given to Begin replaces whatever request name the caller put in the error.
    error.request = e.request;
    DeliverError(id, e.request, e.onError, error);
  });
}

std::chrono::milliseconds PendingRequests::Remaining(uint64_t id) const {
  std::lock_guard lock(shared_->mutex);
  auto it = shared_->entries.find(id);
  if (it == shared_->entries.end()) return std::chrono::milliseconds(0);
  // The cast drops fractions, so 0.9 ms left already reads as zero.
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(it->second.deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

void PendingRequests::Poll() {
  std::vector<std::pair<uint64_t, Entry>> expired;
  {
    std::lock_guard lock(shared_->mutex);
    auto now = std::chrono::steady_clock::now();
    for (auto it = shared_->entries.begin(); it != shared_->entries.end();) {
      if (it->second.deadline <= now) {
        expired.emplace_back(it->first, std::move(it->second));
        it = shared_->entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Failures are delivered where answers are: in step 2 of the frame.
  for (auto& [id, e] : expired) {
    CloudError error{ErrorCode::Timeout, "no answer within " + std::to_string(timeout_.count()) + " ms", e.request};
    // The entry has left the map, so this task carries it along, and an answer arriving from now
    // on finds nothing to deliver.
    Engine::Post([weak = std::weak_ptr<Shared>(shared_), id = id, e = std::move(e), error] {
      if (!weak.lock()) return;  // the client is gone
      DeliverError(id, e.request, e.onError, error);
    });
  }
}

size_t PendingRequests::size() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->entries.size();
}

}  // namespace engine::cloud::detail
