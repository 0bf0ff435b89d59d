#pragma once
// The game's advert manager: it drives the publisher's advert SDK bridge (VornaksAdMgr) for
// banners, interstitials and rewarded videos, counts shown adverts for analytics, keeps the
// stored advert-removal flag and fetches the remote interstitial settings. Its rewarded video is
// what the loading scene offers; a watched video reaches the next duel through WatchAd.
#include <functional>
#include <string>

#include "framework/Singleton.h"
#include "services/webview/WebAdInfo.h"

/// The advert manager (a component singleton on its own kept object).
class GameAdManager : public com::zorbel::vornaks::SingletonMono<GameAdManager> {
 public:
  using Action = std::function<void()>;
  /// Adverts were initialised.
  bool isInit = false;
  /// The player has advert removal: every advert operation except hiding the banner does nothing.
  bool isAdRemoved = false;
  /// Unscaled seconds since start of the last accepted interstitial check.
  float mTimeLock = 0;
  /// Not read by the game.
  static inline int inst_count = 0;
  /// Set when a rewarded video was watched to the end; the next duel grants 100 extra hit points.
  static inline bool WatchAd = false;
  /// Interstitial show rate from the remote advert settings.
  static inline int mDefaultInstCounter = 5;
  /// Interstitial interval in seconds from the remote advert settings.
  static inline int inst_interval = 180;

  /// The remote show rate.
  [[nodiscard]] static int InstCounter() { return mDefaultInstCounter; }

  /// Reads the removal flag; unless removed, initialises the advert SDK bridge and requests adverts.
  void Init();
  /// Re-reads "vx_ad_remove": true when it is 1.
  [[nodiscard]] bool IsAdRemoved();
  /// Stores the removal flag and writes the store to disk.
  void SetAdRemove(bool removed);
  /// Fetches the remote advert settings and asks the plug-ins to load all three advert kinds.
  void RequestAds();
  /// Shows the banner and counts it.
  void ShowBanner();
  /// Hides the banner (also when adverts are removed).
  void RemoveBanner();
  /// Hides the banner for seconds + 1 seconds.
  void HideBannerForSeconds(int seconds);
  /// Shows an interstitial and counts it when it closes.
  void ShowInterstitial();
  /// Whether more than the stored interval has passed since the last accepted check.
  [[nodiscard]] bool CheckInterstitialTime();
  /// Shows a rewarded video; exactly one of the two actions runs.
  void ShowVideo(Action tempSuccessAction, Action failAction);
  /// Whether the reward plug-in reports a video as available.
  [[nodiscard]] bool getRewardOK();
  /// Requests the remote advert settings (not without a publisher service set).
  void FetchAdConfig();
  /// Applies remote advert settings: the show rate and the stored interval when above 0.
  void ApplyAdConfig(const com::zorbel::vornaks::webview::WebAdInfo& info);

  /// A decimal integer in text (blanks around it allowed); 0 when it does not parse.
  [[nodiscard]] static int ParseDecimal(const std::string& text);

 private:
  engine::Routine HideBannerRoutine(int seconds);
};
