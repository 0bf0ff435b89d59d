#pragma once
// Who calls the frames: a plain loop on the desktop (FrameLoop.cpp), the browser's animation
// frames on the page (FrameLoopBrowser.cpp), which must get control back between two frames.
#include <functional>

namespace engine {

/// Runs the frames of a run.
class FrameLoop {
 public:
  /// Calls frame() once per displayed frame until it returns false, then destroys it and calls
  /// finish() once.
  /// Desktop: returns after finish(). Page: returns at once and the browser calls the frames
  /// from then on (about 60 a second, never faster); everything the frames use must therefore
  /// live in the two functions, not on the caller's stack.
  static void Run(std::function<bool()> frame, std::function<void()> finish);
  /// Whether Run returns only once the run is over (desktop) rather than at once (page).
  [[nodiscard]] static bool blocking();
};

}  // namespace engine
