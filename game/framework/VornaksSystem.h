#pragma once
// The framework's global pause switch and the start of its services.
#include "framework/GameEventMgr.h"

namespace com::zorbel::vornaks {

/// Pause flag and framework start-up (static members only).
class VornaksSystem {
 public:
  /// Whether the game is paused by the framework.
  static inline bool isGamePause = false;
  /// The engine's time scale saved at the last pause.
  static inline float timeScale = 1;

  /// The pause flag.
  [[nodiscard]] static bool IsGamePause() { return isGamePause; }
  /// Pausing sends PAUSE_GAME on AUDIO_EVT, then saves the time scale and sets it to 0; resuming
  /// restores the time scale, then sends LIVE_GAME.
  static void SetGamePauseActive(bool pause);
  /// Starts the framework's services at boot.
  static void InitAllSystem();
};

}  // namespace com::zorbel::vornaks
