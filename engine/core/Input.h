#pragma once
// Pointer and key input, sampled once at the start of each frame.
//
// The platform (window, runner or test) feeds events at any time; Engine::Step latches them so
// that within one frame every reader sees the same press, hold, release and position.
#include <string>
#include <unordered_set>

#include "engine/core/Math.h"

namespace engine {

/// Keys the game and the window react to.
enum class KeyCode { Escape, M, F, F11, F12, Return, Space, LeftAlt, RightAlt };

/// The primary pointer (mouse button 0 or the first touch) and a few keys.
class Input {
 public:
  /// The pointer went down in this frame.
  [[nodiscard]] static bool GetMouseButtonDown(int button = 0);
  /// The pointer is held in this frame.
  [[nodiscard]] static bool GetMouseButton(int button = 0);
  /// The pointer went up in this frame.
  [[nodiscard]] static bool GetMouseButtonUp(int button = 0);
  /// Pointer position in screen pixels, origin bottom left (z = 0).
  [[nodiscard]] static Vector3 mousePosition();
  /// 1 while the pointer is held, else 0.
  [[nodiscard]] static int touchCount();
  /// The key went down in this frame.
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  /// The key went down in this frame and no one has used the press yet; using it hides it from
  /// every later reader in this frame (one press, one action).
  static bool UseKeyDown(KeyCode key);

  /// Platform side: the pointer went down at a screen position.
  static void FeedPointerDown(Vector2 screen);
  /// Platform side: the pointer moved.
  static void FeedPointerMove(Vector2 screen);
  /// Platform side: the pointer went up.
  static void FeedPointerUp(Vector2 screen);
  /// Platform side: a key went down.
  static void FeedKeyDown(KeyCode key);
  /// Latches what was fed since the last frame (called by the engine at step 1).
  static void BeginFrame();
  /// Forgets every state (a new engine run).
  static void Reset();
};

}  // namespace engine
