// The page's frames: the browser's animation frames (requestAnimationFrame through emscripten's
// main loop). A display faster than 60 frames a second (120 Hz phones) gets a game frame on
// every other animation frame or so, never more than one per 1/60 s, as on the desktop.
#include <emscripten.h>

#include <memory>

#include "engine/platform/FrameLoop.h"

namespace engine {
namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<void()> finish;
  double last = 0;
  bool shown = false;
};

// A little under 1/60 s: animation frames of a 60 Hz display arrive at 16.6 ms +- jitter.
constexpr double kMinIntervalMs = 1000.0 / 60.0 - 2.0;

void Tick(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  const double now = emscripten_get_now();
  if (loop->last > 0 && now - loop->last < kMinIntervalMs) return;
  loop->last = now;
  const bool more = loop->frame();
  if (!loop->shown) {
    loop->shown = true;
    // The page takes its loading screen away once the game's first frame is on the canvas.
    EM_ASM(if (Module["velmoraFirstFrame"]) Module["velmoraFirstFrame"]());
  }
  if (more) return;
  emscripten_cancel_main_loop();
  std::unique_ptr<Loop> done(loop);
  done->frame = nullptr;
  if (done->finish) done->finish();
}

}  // namespace

void FrameLoop::Run(std::function<bool()> frame, std::function<void()> finish) {
  auto* loop = new Loop{std::move(frame), std::move(finish)};
  emscripten_set_main_loop_arg(Tick, loop, 0, 0);
}

bool FrameLoop::blocking() { return false; }

}  // namespace engine
