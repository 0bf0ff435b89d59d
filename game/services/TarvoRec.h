#pragma once
// The publisher's persistent start-up object. The first one of a run starts the publisher's
// services in a fixed order (framework systems and trackers, the preference store, the rating
// hook, the start counter, the application-state tracker with the refocus handler, the advert
// manager, the purchase manager) and survives scene loads; a later copy brought by a scene
// destroys itself before doing anything.
//
// The start counter: with the network reachable, two seconds after start it adds one to
// "APPSTART_TIMES" in the preference store (capped at 100, written to disk), opens the
// cross-promotion page, and on starts 4 to 7 calls the rating hook. Without network nothing is
// counted or shown.
#include <string>

#include "core/SaveData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

/// The publisher's start-up object.
class TarvoRec : public engine::Component {
 public:
  /// Key of the start counter in the preference store.
  static inline const std::string kStartTimesKey = SaveData::AppStartTimes;
  /// Highest count stored.
  static constexpr int kMaxStartTimes = 100;
  /// Seconds of game time before the start is counted.
  static constexpr float kCountDelay = 2.0f;

  /// The instance of the run.
  static inline engine::Ref<TarvoRec> _rec;
  /// This run's start count (0 until counted).
  static inline int app_start_times = 0;
  /// The refocus handler has logged.
  bool isShownAd = false;
  /// Focus returns so far.
  int count = 0;

  /// The scene's TarvoRec, looked up once; null (logged) when there is none.
  static TarvoRec* Instance();
  /// Opens the cross-promotion page.
  static void ShowTarvoAd();
  /// Counts a return to the foreground; the second return (outside the editor) logs once.
  void OnGameRefocused();

  void Awake() override;

 private:
  engine::Routine StartCounter();
};
