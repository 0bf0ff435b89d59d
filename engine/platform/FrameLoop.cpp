/*
 * Calls frames back to back until one returns false; the inner block destroys the function before
 * finish runs.
 */
#include "engine/platform/FrameLoop.h"

namespace engine {

void FrameLoop::Run(std::function<bool()> frame, std::function<void()> finish) {
  {
    const std::function<bool()> frames = std::move(frame);
    while (frames()) {
    }
  }
  if (finish) finish();
}

bool FrameLoop::blocking() { return true; }

}  // namespace engine
