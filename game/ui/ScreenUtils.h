#pragma once
// Thin accessors of the touches and the screen density the engine reports.
#include "engine/core/Math.h"

/// Phase of a touch.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One touch: the primary pointer.
struct Touch {
  int fingerId = 0;
  /// Screen pixels, origin bottom left.
  engine::Vector2 position;
  /// Began in the frame of the press, Ended in the frame of the release, Moved while held (the
  /// engine does not tell a still finger from a moving one); Canceled for a touch that is not there.
  TouchPhase phase = TouchPhase::Canceled;
};

/// The engine's touches.
class TouchUtils {
 public:
  /// Number of touches now.
  [[nodiscard]] static int touchCount();
  /// The touch at an index below touchCount; another index logs an error and gives a Canceled touch.
  [[nodiscard]] static Touch GetTouch(int index);
};

/// The screen's density.
class ScreenUtils {
 public:
  /// Dots per inch as the engine reports them.
  [[nodiscard]] static float dpi();
};
