#pragma once
// The game's advert facade: whether advert removal was bought, and the interstitial, which in
// this game only records when it was (nominally) shown. Its rewarded advert is never available;
// the rewarded video of the loading scene goes through the advert manager (GameAdManager).
#include <vector>

#include "core/SaveData.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/SingletonSceneComponent.h"
#include "store/AdsBase.h"

/// The advert facade (scene-component singleton on a persistent object of the start-up scene).
class AdsManager : public SingletonSceneComponent<AdsManager> {
 public:
  /// Advert-network adapters (set in the scene); the operations below do not use them.
  std::vector<engine::Ref<AdsBase>> rewardNetworks;
  std::vector<engine::Ref<AdsBase>> interstitialNetworks;
  /// When the last interstitial was shown: the earliest date after Setup. One value for the run,
  /// so that screens read it whether or not the facade's object is in their scene.
  static inline engine::DateTime latestInterstitialTime = engine::DateTime::MinValue();
  /// Setup has run.
  bool isSetup = false;
  /// Not read.
  bool p = false;

  /// True once anything was bought ("C_sv_00_rc" not 0).
  [[nodiscard]] static bool hasPurchased() { return engine::PlayerPrefs::GetInt(SaveData::AdsRemoveRecord, 0) != 0; }
  /// On the first call: the last interstitial time becomes the earliest date.
  void Setup();
  /// Records the time of an interstitial; no advert is shown. Always true.
  static bool ShowInterstitialAds();
  /// No rewarded advert is available here: always false.
  [[nodiscard]] static bool ShowRewardAds() { return false; }
  /// Nothing to load.
  static void LoadRewardAds() {}
};
