#pragma once
// The simulated Java side of the publisher's advert SDK and link opener (--platform android).
//
// The advert SDK ("com.zorbel.vornaks_adsdk.vxadsdkhostbridge.HostBridge"): its constructor and
// static GetInstance() hand out the one SDK object, whose methods show adverts as a full-screen
// overlay ("SimulatedAdvert") above the game. A rewarded video plays for a few seconds, then
// completes and closes by itself; after a minimum time its close button ("AdCloseButton") lets
// the player close it early, without completing. An interstitial behaves the same with shorter
// times. The SDK answers with messages to the object "VXADHostMgr" on the next frame:
// onShowSuccessCallback when an advert appears, onADCompleteCallback when it played to its end,
// onADCloseCallback when it closed, onShowFailedCallback when it could not be shown (no fill,
// another advert on screen). Banners are drawn as a strip at the top (gravity 48) or bottom
// (87) with onBannerLoadedCallback / onBannerShowCallback / onBannerCloseCallback, or
// onBannerErrorCallback without fill. The SDK starts itself on the first request when
// initialize was never called.
//
// The link opener ("com.zorbel.vornaks_payment_java.Devevor", static OpenHpLink(String)) opens
// http, https, market, itms-apps, itms and weixin links with the engine's URL opener.
#include <memory>

#include "engine/platform/java/Java.h"

namespace engine::java {

/// Java class of the advert SDK's bridge.
inline constexpr const char* kAdSdkClassName = "com.zorbel.vornaks_adsdk.vxadsdkhostbridge.HostBridge";
/// Java class of the link opener.
inline constexpr const char* kLinkOpenerClassName = "com.zorbel.vornaks_payment_java.Devevor";
/// The object the advert SDK answers.
inline constexpr const char* kAdSdkHostObject = "VXADHostMgr";

/// Settings of the simulated advert SDK.
struct SimulatedAdSdk {
  /// Whether requests are filled; false makes every advert fail to show (--ad-no-fill).
  static inline bool fill = true;
  /// Seconds a rewarded video plays, and before the player may close it.
  static inline float videoSeconds = 5, videoCloseAfter = 2;
  /// Seconds an interstitial shows, and before the player may close it.
  static inline float interstitialSeconds = 3, interstitialCloseAfter = 1;
  /// Seconds the SDK keeps between two paced interstitials.
  static inline float pacingSeconds = 30;
  /// Whether an advert is on screen.
  [[nodiscard]] static bool showing();
  /// Back to the defaults; forgets the SDK's state (a new run).
  static void Reset();
};

/// The advert SDK's plug-in.
[[nodiscard]] std::shared_ptr<Plugin> SimulatedAdSdkPlugin();
/// The link opener's plug-in.
[[nodiscard]] std::shared_ptr<Plugin> SimulatedLinkOpenerPlugin();

}  // namespace engine::java
