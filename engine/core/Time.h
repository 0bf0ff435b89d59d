#pragma once
// The one clock of the engine. Components read Time, never the wall clock.

namespace engine {

/// Frame time and counters, advanced by the engine at the start of each frame.
struct Time {
  /// Seconds of the last frame, scaled by timeScale.
  static inline float deltaTime = 0;
  /// Seconds of the last frame, not scaled.
  static inline float unscaledDeltaTime = 0;
  /// Factor applied to deltaTime and the scaled clock (0 pauses it).
  static inline float timeScale = 1;
  /// Scaled seconds since the engine started.
  static inline double time = 0;
  /// Unscaled seconds since the engine started.
  static inline double unscaledTime = 0;
  /// Number of the current frame (1 in the first frame, 0 before it).
  static inline long long frameCount = 0;
  /// Frames per second the window aims for.
  static inline int targetFrameRate = 60;
  /// Resets every counter (a new engine run).
  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    time = unscaledTime = 0;
    frameCount = 0;
    targetFrameRate = 60;
  }
};

}  // namespace engine
