#pragma once
// The loading scene between the story and a duel: it loads the duel's scene in the background,
// shows the progress and holds the finished load until the player either skips the offered
// rewarded video or watches it (a video watched to its end sets GameAdManager::WatchAd, worth
// 100 extra hit points in that duel). When no video can be played, a failure panel leads back
// to the offer.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

/// The loading scene's component.
class LoadingScene : public engine::Component {
 public:
  /// The scene the loading scene opens; set by the caller before loading "Loading".
  static inline std::string LoadingSceneName;

  /// The background load in progress.
  std::shared_ptr<engine::AsyncOperation> LoadScene;
  /// The progress text.
  engine::Ref<engine::Text> percentTextUI;
  /// The panel that offers the video (watch / skip).
  engine::Ref<engine::GameObject> AdCanvas;
  /// The panel shown when no video could be played.
  engine::Ref<engine::GameObject> noLoad;
  /// Compared before each update of the text; never changed.
  int prevPercent = -1;

  /// The offer panel's buttons: true watches the video, false skips it.
  void WatchAd(bool isWatch);
  /// The failure panel's button: back to the offer.
  void NoLoadActive();
  /// Shows a progress of 0 to 1 as "(" + whole percent + "%)".
  void UpdatePercentText(float prop);
  /// The text UpdatePercentText shows for a progress.
  [[nodiscard]] static std::string PercentText(float prop);

  void Awake() override;
  void Start() override;

 private:
  engine::Routine LoadRoutine();
};
