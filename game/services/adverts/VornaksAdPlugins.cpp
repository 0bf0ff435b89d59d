/*
 * Turns the plug-in interface into static VXADSDK calls on Android and into immediate success in
 * the stub. The Android component also answers two messages that switch the framework's game pause
 * on and off. Its outcome actions are moved on to VXADSDK and not kept here.
 */
#include "services/adverts/VornaksAdPlugins.h"

#include "engine/core/Log.h"
#include "framework/VornaksSystem.h"
#include "services/adverts/VXADSDK.h"

namespace com::zorbel::vornaks::plugin {

void VornaksVXADSDKAndroid::Awake() {
  RegisterMessage("SEND_GAME_PAUSE", [this] { SEND_GAME_PAUSE(); });
  RegisterMessage("SEND_GAME_LIVE", [this] { SEND_GAME_LIVE(); });
}

void VornaksVXADSDKAndroid::Init() {
  // The advert manager can call Init once per advert kind on this same component; the flag lets
  // only the first call reach the SDK.
  if (m_bInitialized) return;
  m_bInitialized = true;
  VXADSDK::Initialize();
}

void VornaksVXADSDKAndroid::SetBannerLayout(VornaksAdBannerGravity gravity, int /*width*/, int /*height*/) {
  VXADSDK::SetBannerLayoutGravity(gravity == VornaksAdBannerGravity::TOP ? VXADSDK::VXADBannerGravity::TOP
                                                                         : VXADSDK::VXADBannerGravity::BOTTOM);
}

void VornaksVXADSDKAndroid::ShowRewardAd(Action successCallback, Action failCallback) {
  VXADSDK::ShowVideoAd(std::move(successCallback), std::move(failCallback));
}

void VornaksVXADSDKAndroid::ShowBanner() { VXADSDK::ShowBannerAd(); }

void VornaksVXADSDKAndroid::HideBanner() { VXADSDK::HideBannerAd(); }

void VornaksVXADSDKAndroid::ShowInterstitial(Action successCallback, Action failCallback) {
  VXADSDK::ShowInterstitialAd(std::move(successCallback), std::move(failCallback));
}

void VornaksVXADSDKAndroid::SEND_GAME_PAUSE() { VornaksSystem::SetGamePauseActive(true); }

void VornaksVXADSDKAndroid::SEND_GAME_LIVE() { VornaksSystem::SetGamePauseActive(false); }

void VornaksAdPCStub::Init() { engine::Log::Warning("[VornaksAdPCStub::Init] Init VornaksAdPCStub"); }

void VornaksAdPCStub::ShowRewardAd(Action successCallback, Action /*failCallback*/) {
  // Calling an empty std::function throws, hence the test. The action runs inside this call, so
  // the caller's state must be ready before it asks.
  if (successCallback) successCallback();
}

void VornaksAdPCStub::ShowInterstitial(Action successCallback, Action /*failCallback*/) {
  if (successCallback) successCallback();
}

}  // namespace com::zorbel::vornaks::plugin
