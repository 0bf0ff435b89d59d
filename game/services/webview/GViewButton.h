#pragma once
// One picture button of the recommended-games panel: it shows a promoted game's picture and a
// tap opens the game's link through the publisher's link opener.
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "services/webview/WebAdInfo.h"

namespace com::zorbel::vornaks::webview {

/// A picture button (a control, so that taps reach it).
class GViewButton : public engine::Selectable {
 public:
  /// The picture element on the same object.
  engine::Ref<engine::Image> webTexture;
  /// The link a tap opens.
  std::string pUrl;
  /// Not used.
  std::string textureUrl;
  /// Width of the shown picture in units.
  static constexpr int BaseWidth = 800;
  /// Whether a tap may open the link.
  bool IsClickable = false;
  /// Game time of the last accepted tap.
  float lastTime = 0;
  /// Seconds between two accepted taps.
  static inline float invertTime = 0.5f;

  /// Shows the picture at width 800 and its height scaled alike (whole units), keeps the link.
  void SetWebData(std::shared_ptr<engine::Texture2D> tex, const std::string& clickUrl);
  /// Downloads the item's picture; when it arrives and this object still exists, activates the
  /// object and shows it. A failed download leaves the button hidden.
  void HttpFetch(const WebAdInfo::AdItem& item);
  /// The tap: opens the link (allowed schemes only) at most once per invertTime.
  void OnPointerClick() override;
  /// Whether a link may be opened: its lower-cased form starts with http://, https://,
  /// market://, itms-apps://, itms:// or weixin://.
  [[nodiscard]] static bool IsOpenableLink(const std::string& url);

  void Awake() override;
};

}  // namespace com::zorbel::vornaks::webview
