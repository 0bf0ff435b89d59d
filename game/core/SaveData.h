#pragma once
// Every key the game keeps on the device, in one place.
#include <string>

/// Keys of the engine's settings store and of the framework's preference store.
struct SaveData {
  // ---- settings store: game core, story and screens (all ints) ----
  /// Display language 0 to 5, written by the title screen's language change.
  static constexpr const char* LanguageData = "LanguageData";
  /// Battles won at a stage: this prefix followed by the stage index in decimal (0 to 4).
  static constexpr const char* WinCountPrefix = "winCount";
  /// Battles won in total.
  static constexpr const char* WinCountSum = "winCount_sum";
  /// Continue caution flag: the caution is skipped only when it holds 2.
  static constexpr const char* ContinueMessage = "ContinueMessage";
  /// The key of the win counter of a stage ("winCount0" ... "winCount4").
  [[nodiscard]] static std::string WinCount(int stageIndex) { return WinCountPrefix + std::to_string(stageIndex); }

  // ---- settings store: purchases and advert removal ----
  static constexpr const char* AdsItem1 = "adsItem1";
  static constexpr const char* AdsItem2 = "adsItem2";
  static constexpr const char* AdsItem3 = "adsItem3";
  static constexpr const char* AdsRemoveRecord = "C_sv_00_rc";

  // ---- settings store: framework ----
  /// The persistent random player id.
  static constexpr const char* PlayerUuid = "player-uuid";
  /// The Base64 backup of the checksummed preference file.
  static constexpr const char* PreferenceBackup = "xplayerprefs.sav_bkdata";

  // ---- checksummed preference file "xplayerprefs.sav" ----
  static constexpr const char* PreferenceFile = "xplayerprefs.sav";
  /// Advert removal flag.
  static constexpr const char* AdRemove = "vx_ad_remove";
  /// Interstitial interval.
  static constexpr const char* InterstitialInterval = "inst_interval";
  /// Application start counter.
  static constexpr const char* AppStartTimes = "APPSTART_TIMES";
};
