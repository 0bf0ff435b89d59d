#pragma once
// The advert plug-in interface and its base: banners, interstitials and rewarded videos.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"

namespace com::zorbel::vornaks {

/// Where the banner sits; the values are those the Java side receives.
enum class VornaksAdBannerGravity : int32_t { TOP = 48, BOTTOM = 87 };

/// Receives banner events (no plug-in of the game uses one).
class IVornaksAdBannerListener {
 public:
  virtual ~IVornaksAdBannerListener() = default;
  virtual void OnBannerLoaded(const std::string& result) = 0;
  virtual void OnBannerFailed(const std::string& result) = 0;
  virtual void OnBannerClosed(const std::string& result) = 0;
  virtual void OnBannerClicked(const std::string& result) = 0;
};

/// What an advert plug-in offers.
class IVornaksAdTemplate {
 public:
  using Action = std::function<void()>;
  virtual ~IVornaksAdTemplate() = default;
  /// Prepares the plug-in.
  virtual void Init() = 0;
  /// Sets the receiver of banner events (not owned).
  virtual void SetBannerListener(IVornaksAdBannerListener* listener) = 0;
  /// Places the banner.
  virtual void SetBannerLayout(VornaksAdBannerGravity gravity, int width, int height) = 0;
  /// Asks for a banner to be loaded.
  virtual void RequestBanner() = 0;
  /// Asks for an interstitial to be loaded.
  virtual void RequestInterstitial() = 0;
  /// Asks for a rewarded video to be loaded.
  virtual void RequestReward() = 0;
  /// Whether a rewarded video can be shown now.
  [[nodiscard]] virtual bool IsVideoAdAvaliable() = 0;
  /// Shows a rewarded video: success when it closes, failure when it cannot be shown.
  virtual void ShowRewardAd(Action successCallback, Action failCallback) = 0;
  /// Shows the banner.
  virtual void ShowBanner() = 0;
  /// Hides the banner.
  virtual void HideBanner() = 0;
};

/// Base of the advert plug-ins: components on the advert manager's object.
class VornaksAdTemplate : public engine::Component, public IVornaksAdTemplate {
 public:
  bool couldShowBanner = true;
  bool couldShowInterstitial = true;
  [[nodiscard]] bool CouldShowBanner() const { return couldShowBanner; }
  void SetBannerAvaliable(bool value) { couldShowBanner = value; }
  [[nodiscard]] bool CouldShowInterstitial() const { return couldShowInterstitial; }
  void SetInterstitialAvaliable(bool value) { couldShowInterstitial = value; }
  /// Shows an interstitial: success when it closes, failure when it cannot be shown.
  virtual void ShowInterstitial(Action successCallback, Action failCallback) = 0;
};

}  // namespace com::zorbel::vornaks
