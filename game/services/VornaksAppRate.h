#pragma once
// The rating hook: it only logs. On the desktop (which counts as the editor) it marks the run as
// such and says that no prompt is shown; on an Android device it logs "Show RateApp".
#include <string>

#include "framework/Singleton.h"

namespace com::zorbel::vornaks {

/// The rating hook (a kept component singleton).
class VornaksAppRate : public SingletonMono<VornaksAppRate> {
 public:
  static constexpr const char* APPID = "1122334455";
  static constexpr int DaysUntilPrompt = 0;
  static constexpr int UsesUntilPrompt = 4;
  static constexpr int SignificantEventsUntilPrompt = 1;
  static constexpr int TimeBeforeReminding = 1;
  static constexpr bool DebugMode = false;

  /// Set by Init anywhere but on an Android or iOS device.
  static inline bool isPCEditor = false;
  /// Last values of the pause and focus callbacks.
  bool isPause = false;
  bool isFocus = false;

  /// Marks desktop runs.
  void Init();
  /// Logs that the rating prompt would be shown (no dialog is shown).
  void ShowRateApp();

  void OnApplicationPause(bool paused) override { isPause = paused; }
  void OnApplicationFocus(bool focused) override { isFocus = focused; }
};

}  // namespace com::zorbel::vornaks
