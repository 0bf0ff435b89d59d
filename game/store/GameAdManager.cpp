/*
 * Stands between the game and the advert bridge, whose object and plug-ins are looked up at each
 * use and skipped when absent. Init has to come first: it reads the stored removal flag, sets
 * isInit and makes the first requests; RequestAds and ShowInterstitial turn back without it.
 * Remote settings arrive later through a callback and replace the built-in ones. The shows test
 * the flag in memory, so a change made directly in the store counts only after Init or IsAdRemoved
 * has read it.
 */
#include "store/GameAdManager.h"

#include <charconv>

#include "core/SaveData.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "framework/VXCoreUtils.h"
#include "framework/XPlayerPrefs.h"
#include "services/adverts/VornaksAdMgr.h"
#include "services/trackers/VornaksTrackerMgr.h"
#include "services/webview/TarvoAdAdc.h"
#include "store/GameConsts.h"

using com::zorbel::vornaks::ADAnalyticsType;
using com::zorbel::vornaks::TarvoAdAdc;
using com::zorbel::vornaks::VornaksAdBannerGravity;
using com::zorbel::vornaks::VornaksAdMgr;
using com::zorbel::vornaks::VornaksAdTemplate;
using com::zorbel::vornaks::VornaksTrackerMgr;
using com::zorbel::vornaks::XPlayerPrefs;
using com::zorbel::vornaks::webview::WebAdInfo;
using engine::Log;

namespace {

// Reports a shown advert to the tracker plug-in.
void Count(ADAnalyticsType type) {
  if (VornaksTrackerMgr* trackers = VornaksTrackerMgr::Instance())
    if (auto* plugin = trackers->GetPlugin()) plugin->OnRecordAdEvent(type, true);
}

VornaksAdMgr* Bridge() { return VornaksAdMgr::Instance(); }

}  // namespace

// The whole trimmed text must be the number: " 45\n" gives 45, while "30s", "1.5" and a value
// beyond int give 0. ApplyAdConfig treats that 0 as "keep the present setting".
int GameAdManager::ParseDecimal(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return 0;
  size_t e = text.find_last_not_of(" \t\r\n") + 1;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  if (first != last && *first == '+') ++first;
  int value = 0;
  auto r = std::from_chars(first, last, value);
  return r.ec == std::errc() && r.ptr == last ? value : 0;
}

void GameAdManager::Init() {
  isAdRemoved = XPlayerPrefs::GetInt(SaveData::AdRemove, 0) == 1;
  if (isAdRemoved) return;
  Log::Info("GameAdManager init");
  // Must precede RequestAds, which refuses to run while this is false. With adverts removed it
  // stays false.
  isInit = true;
  if (VornaksAdMgr* bridge = Bridge()) bridge->Init();
  RequestAds();
}

bool GameAdManager::IsAdRemoved() {
  isAdRemoved = XPlayerPrefs::GetInt(SaveData::AdRemove, 0) == 1;
  return isAdRemoved;
}

void GameAdManager::SetAdRemove(bool removed) {
  XPlayerPrefs::SetInt(SaveData::AdRemove, removed ? 1 : 0);
  XPlayerPrefs::Save();
  isAdRemoved = removed;
}

void GameAdManager::RequestAds() {
  if (!isInit) {
    Log::Error("GameAdManager is not init, return");
    return;
  }
  if (isAdRemoved) return;
  // Comes before the bridge is looked up, so the settings are asked for even when there is no
  // bridge to load adverts.
  FetchAdConfig();
  Log::Info("GameAdManager RequestAds");
  VornaksAdMgr* bridge = Bridge();
  if (!bridge) return;
  if (VornaksAdTemplate* banner = bridge->GetBannerPlugin()) {
    banner->SetBannerLayout(VornaksAdBannerGravity::BOTTOM, 320, 50);
    banner->RequestBanner();
  }
  if (VornaksAdTemplate* inst = bridge->GetInstPlugin()) inst->RequestInterstitial();
  if (VornaksAdTemplate* reward = bridge->GetRewardPlugin()) reward->RequestReward();
}

void GameAdManager::FetchAdConfig() {
  // Without the publisher's service the built-in settings stay in force.
  if (!TarvoAdAdc::ServiceConfigured()) return;
  VornaksTrackerMgr* trackers = VornaksTrackerMgr::Instance();
  std::string channel = trackers ? trackers->GetChannelID() : "tarvo8";
  // The answer may come after this object is gone, so the callback holds a Ref and tests it
  // instead of using `this`.
  engine::Ref<GameAdManager> self(this);
  TarvoAdAdc::FetchTarvoAdcInfo(
      GameConsts::BUNDLE_ID(), channel,
      [self](const WebAdInfo& info) {
        if (self) self->ApplyAdConfig(info);
      },
      [](const std::string& message) { Log::Error("[FetchAdConfig] ERROR " + message); });
}

// Rate and interval are applied independently, and a value of 0 or less changes nothing. A
// document with only defaults has rate "0" and interval "180": the rate stays as it was, but 180
// is stored, and CheckInterstitialTime then uses it instead of its fallback of 60.
void GameAdManager::ApplyAdConfig(const WebAdInfo& info) {
  int rate = ParseDecimal(info.cfg_show_rate);
  int interval = ParseDecimal(info.inst_interval);
  if (rate > 0) {
    VornaksTrackerMgr* trackers = VornaksTrackerMgr::Instance();
    Log::Info("[FetchAdConfig] fetch adc info, inst count :" + std::to_string(rate) +
              ", inst interval :" + std::to_string(interval) + ", bundleID:" + GameConsts::BUNDLE_ID() +
              ", channelID:" + (trackers ? trackers->GetChannelID() : std::string()));
    mDefaultInstCounter = rate;
  }
  if (interval > 0) {
    XPlayerPrefs::SetInt(SaveData::InterstitialInterval, interval);
    inst_interval = interval;
  }
}

void GameAdManager::ShowBanner() {
  if (isAdRemoved) return;
  Log::Info("[GameAdManager]Show Banner ad");
  if (VornaksAdMgr* bridge = Bridge())
    if (VornaksAdTemplate* banner = bridge->GetBannerPlugin()) banner->ShowBanner();
  Count(ADAnalyticsType::BANNER);
}

void GameAdManager::RemoveBanner() {
  Log::Info("[GameAdManager]Remove Banner ad");
  if (VornaksAdMgr* bridge = Bridge())
    if (VornaksAdTemplate* banner = bridge->GetBannerPlugin()) banner->HideBanner();
}

void GameAdManager::HideBannerForSeconds(int seconds) {
  if (isAdRemoved) return;
  Log::Info("Hide Banner ad");
  StartCoroutine(HideBannerRoutine(seconds));
}

// With seconds = 5 the banner goes on the next frame and returns 5 + 1 = 6 seconds later. The
// bridge is looked up again after the wait, not kept across it.
engine::Routine GameAdManager::HideBannerRoutine(int seconds) {
  co_await engine::NextFrame();
  if (VornaksAdMgr* bridge = Bridge())
    if (VornaksAdTemplate* banner = bridge->GetBannerPlugin()) banner->HideBanner();
  co_await engine::WaitForSeconds(static_cast<float>(seconds));
  co_await engine::WaitForSeconds(1);
  if (VornaksAdMgr* bridge = Bridge())
    if (VornaksAdTemplate* banner = bridge->GetBannerPlugin()) banner->ShowBanner();
}

void GameAdManager::ShowInterstitial() {
  if (!isInit) {
    Log::Info("GameAdManager is not init, return");
    return;
  }
  if (isAdRemoved) return;
  Log::Info("Show Interstitial ad");
  if (VornaksAdMgr* bridge = Bridge())
    if (VornaksAdTemplate* inst = bridge->GetInstPlugin())
      inst->ShowInterstitial([] { Count(ADAnalyticsType::INST); }, [] {});
}

// A true answer also starts the next interval, so ask only when an interstitial is to follow. With
// the last acceptance at 100 and an interval of 60, 160 is still refused and 160.5 accepted. The
// lock starts at 0, so the first acceptance needs a full interval after the start as well.
bool GameAdManager::CheckInterstitialTime() {
  int interval = XPlayerPrefs::GetInt(SaveData::InterstitialInterval, 60);
  float now = static_cast<float>(engine::Time::unscaledTime);
  if (now - mTimeLock > static_cast<float>(interval)) {
    mTimeLock = now;
    return true;
  }
  return false;
}

void GameAdManager::ShowVideo(Action tempSuccessAction, Action failAction) {
  if (isAdRemoved) {
    Log::Info("video ad is removed, pass");
    // Removed adverts count as a watched video: the reward is granted at once, nothing is counted
    // for analytics, and the screen is set to portrait after the action.
    if (tempSuccessAction) tempSuccessAction();
    engine::Screen::orientation = engine::ScreenOrientation::Portrait;
    return;
  }
  Log::Info("Show video ad");
  VornaksAdMgr* bridge = Bridge();
  VornaksAdTemplate* reward = bridge ? bridge->GetRewardPlugin() : nullptr;
  if (reward && reward->IsVideoAdAvaliable()) {
    reward->ShowRewardAd(
        [tempSuccessAction] {
          Count(ADAnalyticsType::VIDEO);
          if (tempSuccessAction) tempSuccessAction();
        },
        [failAction] {
          if (failAction) failAction();
        });
    return;
  }
  VXCoreUtils::ShowAlertDialog("网络错误", "暂时无法显示广告，请稍后重试");
  if (failAction) failAction();
}

// Makes the same test as ShowVideo but ignores advert removal, under which ShowVideo succeeds
// without any video.
bool GameAdManager::getRewardOK() {
  VornaksAdMgr* bridge = Bridge();
  VornaksAdTemplate* reward = bridge ? bridge->GetRewardPlugin() : nullptr;
  return reward && reward->IsVideoAdAvaliable();
}
