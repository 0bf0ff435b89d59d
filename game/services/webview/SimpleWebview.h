#pragma once
// The recommended-games panel: it asks the publisher's web service for the promoted games,
// shows one picture button per game, counts down from 5 and closes itself. Every failure of the
// feed (no network, a failed request, an answer that is not a JSON document or has no items)
// closes the panel at once; its close action runs exactly once per panel in every case.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/webview/GViewButton.h"
#include "services/webview/WebAdInfo.h"

namespace com::zorbel::vornaks::webview {

/// The panel's component (on the root of a panel template).
class SimpleWebview : public engine::Component {
 public:
  using Action = std::function<void()>;
  using WebAdInfo = webview::WebAdInfo;
  /// Whether the panel may be shown ("tarvo_game_ad.json").
  struct TarvoGameAdConf {
    bool IsShowable = true;
  };
  /// The panel templates, completed by "_landscape" or "_portrait".
  static inline const std::string kTemplate = "VXWebview/WebviewPanel";
  /// Promoted games shown at most.
  static constexpr size_t kMaxItems = 16;
  /// Sent as the query value v.
  static constexpr int CurrentVersionCode = 2;

  std::string Url;
  engine::Ref<engine::Text> TitleText, CloseButtonText, ContentText, CountDownText;
  engine::Ref<engine::Button> CloseButton;
  engine::Ref<engine::Transform> WebViewPanel, LoadingIndicator, ItemContents;
  /// Carries the fade group and the animator with the boolean "createDialog".
  engine::Ref<engine::Canvas> WebviewCanvas;
  engine::Ref<engine::Camera> WebviewCamera;
  /// Template name of one picture button.
  std::string ItemSample;
  /// The panel may be closed now.
  bool isClickable = false;
  /// The panel is being closed.
  bool isClicked = false;
  /// Called once when the panel closes.
  Action onCloseEvent;
  /// The picture buttons shown.
  std::vector<engine::Ref<GViewButton>> viewButtons;

  /// Shows the panel for the service's answer to this game, channel and platform; without a
  /// publisher service set, only calls onClose.
  static void ShowWebviewInformation(const std::string& packageName, const std::string& channelName,
                                     engine::RuntimePlatform platform, Action onClose);
  /// Shows the panel for an address: unless "tarvo_game_ad.json" forbids it, under a kept root
  /// "VXWebviewInformation".
  static void ShowWebviewInformation(const std::string& url, Action onClose);
  /// The panel for a fixed test request.
  static void TestWebviewInformation();
  /// Opens a link: the engine's URL opener on the desktop, the Java link opener on a device.
  static void openHPLink(const std::string& url);
  /// "android" on Android, "ios" elsewhere.
  [[nodiscard]] static std::string GetRuntimePlatform();
  /// Whether the screen is wider than high.
  [[nodiscard]] static bool IsLandscape();
  /// The service address the panel asks (query p, b, f, v, c).
  [[nodiscard]] static std::string PanelUrl(const std::string& packageName, const std::string& channelName,
                                            engine::RuntimePlatform platform);

  void SetOnCloseListener(Action action) { onCloseEvent = std::move(action); }
  /// Closes the panel (ignored while not clickable or once closing).
  void OnCloseButton_Clicked();
  /// Loads and shows the answer of an address.
  void ShowWebview(const std::string& pUrl, bool isLandScape);
  /// Requests the address as JSON.
  void TryReachUrl(const std::string& url, std::function<void(const std::string&)> onSuccess,
                   std::function<void(const std::string&)> onFail);
  /// Makes one picture button per item and starts their downloads; no items is a failure.
  void tryParseData(const std::string& msg, Action onSuccess, Action onFail);
  /// Empties viewButtons and destroys every child of ItemContents.
  void RemoveChildren();
  /// Sets the title and close-button labels by the device's language.
  void OnLocalize();

  void Awake() override;
  void LateUpdate() override;

 private:
  void Shown(const std::string& pUrl);
  void Failed(const std::string& pUrl);
  engine::Routine ShowRoutine();
  engine::CanvasGroup* FadeGroup() const;
};

/// The panel's appearing animation: once its animator's "createDialog" is set, the fade group
/// becomes opaque and the panel grows to its size.
class WebviewDialogAnimation : public engine::Component {
 public:
  static constexpr float kSeconds = 0.25f;
  engine::Ref<engine::Transform> panel;
  void Update() override;

 private:
  float t_ = 0;
};

}  // namespace com::zorbel::vornaks::webview
