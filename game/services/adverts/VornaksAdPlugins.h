#pragma once
// The two advert plug-ins: the Android one, which forwards to the Java advert SDK, and the
// desktop stub, which grants every advert at once.
#include "services/adverts/VornaksAdTemplate.h"

namespace com::zorbel::vornaks::plugin {

/// Adverts through the Java advert SDK (VXADSDK). The SDK loads adverts by itself.
class VornaksVXADSDKAndroid : public VornaksAdTemplate {
 public:
  /// The SDK was initialised.
  bool m_bInitialized = false;

  void Awake() override;
  void Init() override;
  void SetBannerListener(IVornaksAdBannerListener* /*listener*/) override {}
  /// Sends TOP (48) for TOP and BOTTOM (87) for any other value; the size is not used.
  void SetBannerLayout(VornaksAdBannerGravity gravity, int width, int height) override;
  void RequestBanner() override {}
  void RequestInterstitial() override {}
  void RequestReward() override {}
  bool IsVideoAdAvaliable() override { return true; }
  void ShowRewardAd(Action successCallback, Action failCallback) override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial(Action successCallback, Action failCallback) override;
  /// Pauses the game through the framework (reachable as a message from the SDK).
  void SEND_GAME_PAUSE();
  /// Resumes the game through the framework (reachable as a message from the SDK).
  void SEND_GAME_LIVE();
};

/// The desktop stub: every advert is granted at once, nothing is shown.
class VornaksAdPCStub : public VornaksAdTemplate {
 public:
  void Init() override;
  void SetBannerListener(IVornaksAdBannerListener* /*listener*/) override {}
  void SetBannerLayout(VornaksAdBannerGravity /*gravity*/, int /*width*/, int /*height*/) override {}
  void RequestBanner() override {}
  void RequestInterstitial() override {}
  void RequestReward() override {}
  bool IsVideoAdAvaliable() override { return true; }
  /// Runs the success action before returning.
  void ShowRewardAd(Action successCallback, Action failCallback) override;
  void ShowBanner() override {}
  void HideBanner() override {}
  /// Runs the success action before returning.
  void ShowInterstitial(Action successCallback, Action failCallback) override;
};

}  // namespace com::zorbel::vornaks::plugin
