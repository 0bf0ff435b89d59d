#pragma once
// The bridge to the publisher's Java advert SDK. Calls go to the Java class's single instance;
// the SDK answers with engine messages to the object "VXADHostMgr" that carries this component.
// The outcome of an interstitial or a video: its success action runs when the SDK reports the
// advert closed, its failure action when showing failed (or the call could not be made).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/java/Java.h"

namespace com::zorbel::vornaks::plugin {

/// The advert callbacks of the Java SDK.
class IVXADSDKCallback {
 public:
  virtual ~IVXADSDKCallback() = default;
  virtual void onShowSuccessCallback(const std::string& text) = 0;
  virtual void onShowFailedCallback(const std::string& text) = 0;
  virtual void onADCompleteCallback(const std::string& text) = 0;
  virtual void onADClickCallback(const std::string& text) = 0;
  virtual void onADCloseCallback(const std::string& text) = 0;
};

/// Receives the banner callbacks.
class IVXADSDKBannerCallback {
 public:
  virtual ~IVXADSDKBannerCallback() = default;
  virtual void onBannerLoaded(const std::string& text) = 0;
  virtual void onBannerShow(const std::string& text) = 0;
  virtual void onBannerClose(const std::string& text) = 0;
  virtual void onBannerError(const std::string& text) = 0;
};

/// The Java advert SDK's bridge component (one live instance, kept across scenes).
class VXADSDK : public engine::Component, public IVXADSDKCallback {
 public:
  using Action = std::function<void()>;
  /// Banner places; the values are those the Java side receives.
  enum class VXADBannerGravity : int32_t { TOP = 48, BOTTOM = 87 };
  /// The Java bridge class.
  static inline const std::string MGR_CLASS_NAME = "com.zorbel.vornaks_adsdk.vxadsdkhostbridge.HostBridge";
  /// Name of the object the SDK's answers are addressed to.
  static inline const std::string HOST_OBJECT_NAME = "VXADHostMgr";

  /// The component has registered itself.
  bool m_bInitialized = false;
  /// Outcome receivers of the last interstitial or video request.
  Action successAction, failAction;
  /// Receiver of banner events (not owned).
  IVXADSDKBannerCallback* bannerListener = nullptr;

  /// The live instance; made on a new object "VXADHostMgr" when there is none.
  static VXADSDK* Instance();

  static void Initialize();
  static void EnableDebugOutput();
  /// Stores the actions, then asks for an interstitial.
  static void ShowInterstitialAd(Action success, Action fail);
  /// Stores the actions, then asks for an interstitial paced by the SDK's own interval.
  static void ShowInterstitialAdWithTimeInterval(Action success, Action fail);
  /// Stores the actions, then asks for a rewarded video.
  static void ShowVideoAd(Action success, Action fail);
  static void ShowTestPanel();
  static void SetBannerLayoutGravity(VXADBannerGravity gravity);
  static void ShowBannerAd();
  static void HideBannerAd();
  /// Stores the banner listener.
  static void SetBannerListener(IVXADSDKBannerCallback* listener);

  void onShowSuccessCallback(const std::string& text) override;
  void onShowFailedCallback(const std::string& text) override;
  void onADCompleteCallback(const std::string& text) override;
  void onADClickCallback(const std::string& text) override;
  void onADCloseCallback(const std::string& text) override;
  void onBannerLoadedCallback(const std::string& text);
  void onBannerShowCallback(const std::string& text);
  void onBannerCloseCallback(const std::string& text);
  void onBannerErrorCallback(const std::string& text);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  /// Calls a method of the SDK's instance; only on Android (elsewhere a warning).
  static engine::java::Status Call(const std::string& method, std::vector<engine::java::Value> args = {});
  /// Stores the actions and asks for an advert; a call that cannot be made runs the failure.
  static void ShowAdvert(const std::string& method, Action success, Action fail);
  static inline engine::Ref<VXADSDK> s_instance;
};

}  // namespace com::zorbel::vornaks::plugin
