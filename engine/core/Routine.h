#pragma once
// Routines: C++20 coroutines that resume across frames.
//
// A routine is started on a component (Component::StartCoroutine) and runs at once up to its
// first co_await. The engine resumes it in step 4 of the frame (after every Update) when what it
// waits for has come, or in step 6 for WaitForEndOfFrame. It dies with its component, and when
// the component's object is deactivated.
//
//   engine::Routine Blink() {
//     co_await engine::WaitForSeconds(0.5f);
//     co_await engine::NextFrame();
//     co_await engine::WaitUntil([&] { return done; });
//   }
#include <functional>
#include <memory>

#include "engine/core/Coroutine.h"

namespace engine {

class AsyncOperation;

/// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Operation, Child };

class Routine;

/// A coroutine that the engine resumes once per frame while its wait is over.
class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    long long frame = 0;  // frame in which the wait began; a wait never ends in that frame's step 4
    double until = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
    std::unique_ptr<Routine> child;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// True once the routine has run to its end (or holds no coroutine).
  [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }
  /// Resumes the routine if its wait is over; endOfFrame says whether this is step 6.
  /// Returns true when it is done.
  bool Tick(bool endOfFrame);
  /// Runs the routine up to its first wait.
  void Begin();
  /// Whether it waits for the end of the frame (directly or through a routine it awaits).
  [[nodiscard]] bool waitsForEndOfFrame() const;

  /// co_await of another routine: the awaiting routine resumes when the awaited one is done.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(Handle awaiting);
  void await_resume() const noexcept {}

 private:
  [[nodiscard]] bool Ready(bool endOfFrame) const;
  Handle handle_;
};

/// Marks the routine as waiting from the current frame on.
void BeginWait(Routine::Handle h, WaitKind kind);

/// Resumes in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { BeginWait(h, WaitKind::NextFrame); }
  void await_resume() const noexcept {}
};

/// Resumes once the scaled time has advanced by the given seconds.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes once the unscaled time has advanced by the given seconds.
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes after this frame's drawing (screen capture happens here).
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { BeginWait(h, WaitKind::EndOfFrame); }
  void await_resume() const noexcept {}
};

/// Resumes in the first frame in which the condition holds (checked once per frame).
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) { BeginWait(h, WaitKind::Until), h.promise().condition = condition; }
  void await_resume() const noexcept {}
};

/// Resumes once an asynchronous operation (a scene load) is done.
struct WaitForOperation {
  std::shared_ptr<AsyncOperation> operation;
  explicit WaitForOperation(std::shared_ptr<AsyncOperation> op) : operation(std::move(op)) {}
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h) { BeginWait(h, WaitKind::Operation), h.promise().operation = operation; }
  void await_resume() const noexcept {}
};

}  // namespace engine
