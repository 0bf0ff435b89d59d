#pragma once
// Turns the engine's focus and pause callbacks into APP_ISBACKGROUND / APP_ISFOCUS on the bus's
// KERNEL_EVT layer, listens for them itself and runs the actions other services bound by name.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/GameEventMgr.h"
#include "framework/Singleton.h"

namespace com::zorbel::vornaks {

/// Application state watcher (a kept component singleton).
class VXAppState : public SingletonMono<VXAppState> {
 public:
  /// An action bound under a name; names keep the place of their first binding.
  using NamedActions = std::vector<std::pair<std::string, std::function<void()>>>;

  /// Last value of the pause callback.
  bool isPause = false;
  /// Last value of the focus callback.
  bool isFocus = false;
  /// Actions run when the application goes to the background.
  NamedActions OnGameInBackgroudEvents;
  /// Actions run when the application comes back to the foreground.
  NamedActions OnGameIsFocusedEvents;

  /// Does nothing; calling it makes sure the singleton exists.
  void Initialize() {}
  /// Binds a background action under a name, replacing one of that name.
  void BindEvent_OnGameInBackgroud(std::function<void()> action, const std::string& eventName);
  /// Binds a foreground action under a name, replacing one of that name.
  void BindEvent_OnGameIsFocused(std::function<void()> action, const std::string& eventName);
  /// Removes the name from both maps.
  void UnBindEvent(const std::string& eventName);
  /// Bus listener of APP_ISBACKGROUND: logs and runs the background actions.
  void OnGameInBackgroud(int32_t key, const EventParams& paramList);
  /// Bus listener of APP_ISFOCUS: logs and runs the foreground actions.
  void OnGameIsFocused(int32_t key, const EventParams& paramList);
  /// Subscribes the two listeners on KERNEL_EVT.
  void RegisterInternalEvents();
  /// Unsubscribes them.
  void UnRegisterInternalEvents();

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool state) override;
  void OnApplicationFocus(bool state) override;
};

}  // namespace com::zorbel::vornaks
