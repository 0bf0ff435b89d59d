/*
 * Drives coroutines by polling: an awaiter records in the promise what it waits for, and Tick
 * checks that record and resumes the coroutine once the wait is over. An awaited routine is owned
 * by the promise of the one awaiting it, so a Tick on the outermost routine passes down to the
 * innermost, and destroying the outermost destroys the whole chain.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// The exception stops here, so the coroutine reaches its final suspend and counts as done; a
// routine awaiting it resumes as after a normal end.
void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine ended by an exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::Begin() {
  if (handle_ && !handle_.done()) handle_.resume();
}

void Routine::await_suspend(Handle awaiting) {
  // The awaited routine moves into the awaiting one and runs to its first wait now.
  auto& p = awaiting.promise();
  BeginWait(awaiting, WaitKind::Child);
  p.child = std::make_unique<Routine>(std::move(*this));
  // Even a child that finishes in Begin leaves the awaiting routine suspended until a later Tick.
  p.child->Begin();
}

bool Routine::waitsForEndOfFrame() const {
  if (done()) return false;
  const auto& p = handle_.promise();
  if (p.wait == WaitKind::Child && p.child) return p.child->waitsForEndOfFrame();
  return p.wait == WaitKind::EndOfFrame;
}

void BeginWait(Routine::Handle h, WaitKind kind) {
  h.promise().wait = kind;
  h.promise().frame = Time::frameCount;
}

bool Routine::Ready(bool endOfFrame) const {
  const auto& p = handle_.promise();
  // A wait begun in frame 10 can pass here from frame 11 on, so even WaitForSeconds(0) takes a
  // frame. End-of-frame ticks skip this test.
  if (!endOfFrame && p.wait != WaitKind::None && Time::frameCount <= p.frame) return false;
  switch (p.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame: return !endOfFrame;
    case WaitKind::EndOfFrame: return endOfFrame;
    case WaitKind::Seconds: return !endOfFrame && Time::time >= p.until;
    case WaitKind::SecondsRealtime: return !endOfFrame && Time::unscaledTime >= p.until;
    case WaitKind::Until: return !endOfFrame && (!p.condition || p.condition());
    case WaitKind::Operation: return !endOfFrame && (!p.operation || p.operation->isDone());
    case WaitKind::Child: return false;
  }
  return false;
}

bool Routine::Tick(bool endOfFrame) {
  if (done()) return true;
  auto& p = handle_.promise();
  if (p.wait == WaitKind::Child && p.child) {
    if (!p.child->Tick(endOfFrame)) return false;
    p.child.reset();
    p.wait = WaitKind::None;
    handle_.resume();
    return done();
  }
  if (!Ready(endOfFrame)) return false;
  // Cleared before resuming, because the body may record its next wait in this same promise and
  // clearing afterwards would wipe it.
  p.wait = WaitKind::None;
  p.condition = nullptr;
  p.operation.reset();
  handle_.resume();
  return done();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  BeginWait(h, WaitKind::Seconds);
  h.promise().until = Time::time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  BeginWait(h, WaitKind::SecondsRealtime);
  h.promise().until = Time::unscaledTime + seconds;
}

// With no operation, or one already done, the routine goes on without suspending.
bool WaitForOperation::await_ready() const noexcept { return !operation || operation->isDone(); }

}  // namespace engine
