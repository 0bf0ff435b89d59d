#pragma once
// The game's advert facade: whether advert removal was bought, and the interstitial, which in
// this game only records when it was (nominally) shown.
#include "engine/platform/DateTime.h"
#include "engine/platform/PlayerPrefs.h"

/// The advert facade.
class AdsManager {
 public:
  /// When the last interstitial was shown; the earliest date until one is.
  static inline engine::DateTime latestInterstitialTime = engine::DateTime::MinValue();
  /// True once anything was bought ("C_sv_00_rc" not 0).
  [[nodiscard]] static bool hasPurchased() { return engine::PlayerPrefs::GetInt("C_sv_00_rc", 0) != 0; }
  /// No advert network serves rewarded adverts here: always false.
  static bool ShowRewardAds() { return false; }
  /// Nothing to load.
  static void LoadRewardAds() {}
  /// Records the time of an interstitial; no advert is shown. Always true.
  static bool ShowInterstitialAds() {
    latestInterstitialTime = engine::DateTime::Now();
    return true;
  }
};
