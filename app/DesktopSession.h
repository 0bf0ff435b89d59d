#pragma once
// What the desktop window adds to the game: leaving the window pauses the game and its sound
// the way the phone's advert SDK does (the framework's PAUSE_GAME and LIVE_GAME events, heard by a
// SoundPauseComponents over every audio source), and coming back resumes them.
#include "engine/core/GameObject.h"

namespace velmora {

/// Kept across scene loads on the object "DesktopSession" (made by the runner for the window).
class DesktopSession : public engine::Component {
 public:
  /// Makes the kept object with this component and its SoundPauseComponents.
  static DesktopSession* Create();
  /// Whether the game is paused because the window is in the background.
  [[nodiscard]] bool paused() const { return paused_; }

  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

 private:
  void SetBackground(bool background);
  bool paused_ = false;
  bool unfocused_ = false, minimised_ = false;
};

}  // namespace velmora
