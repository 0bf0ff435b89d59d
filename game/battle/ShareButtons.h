#pragma once
// The end-of-battle buttons and the screenshot share.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

class PublicValeSc;

/// The game's store pages, shared with a screenshot; read from assets/battle/share.json.
struct StoreLinks {
  std::string android;
  std::string ios;
  /// The links of the data file (defaults when it is missing or damaged).
  [[nodiscard]] static const StoreLinks& Get();
};

/// The message shared with a screenshot: both store links and the localised hashtag.
[[nodiscard]] std::string ShareMessage();

/// Saves a screenshot at the end of this frame and shares it with the share message.
engine::Routine ScreenshotShare();

/// The share button: records that it was pressed.
class TweetButton : public engine::Component {
 public:
  bool isPressed = false;
  void Awake() override;
  /// The button's click.
  void OnButtonPressed();
};

/// The leave button: records that it was pressed.
class LoadSceneButton : public engine::Component {
 public:
  bool isPressed = false;
  void Awake() override;
  /// The button's click.
  void OnButtonPressed();
};

/// What the battle calls to share: starts the screenshot share.
class ShareControllor : public engine::Component {
 public:
  engine::Ref<PublicValeSc> Pvc;
  /// Starts the screenshot share of the end-of-battle screen.
  void Share();
  /// The screenshot share routine.
  engine::Routine _Share();
};

/// A button component that shares a screenshot.
class SharingTest : public engine::Component {
 public:
  void ShareScreenShot();
  engine::Routine DoShareScreenShot();
};
