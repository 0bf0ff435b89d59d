#pragma once
// The remote tuning values ("title data") of the cloud back-end, with the defaults the game
// plays with until (or unless) the cloud answers.
#include <map>
#include <string>
#include <vector>

/// Remote tuning values.
class PlayFabTitleData {
 public:
  int rewardAdsAdmob = 70;
  int rewardAdsHost = 30;
  int rewardAdsPangle = 30;
  int interAdsAdmob = 70;
  int interAdsPangle = 30;
  /// Seconds between two interstitials on the title screen.
  int interstitialAdsInterval = 300;
  /// The review prompt needs more total wins than this.
  int reviewWinCount = 5;
  /// Giving up at this stage or later arms the review prompt.
  int reviewStageIndex = 1;

  static inline const std::string KeyRewardAdsAdmob = "rewardAdsAdmob";
  static inline const std::string KeyRewardAdsHost = "rewardAdsHost";
  static inline const std::string KeyRewardAdsPangle = "rewardAdsPangle";
  static inline const std::string KeyInterAdsAdmob = "interAdsAdmob";
  static inline const std::string KeyInterAdsPangle = "interAdsPangle";
  static inline const std::string KeyInterstitialInterval = "interstitialAdsInterval";
  static inline const std::string KeyReviewWinCount = "reviewWinCount";
  static inline const std::string KeyReviewStageIndex = "reviewStageIndex";
  /// Reads every key of Keys from the title data into its field; a missing key or a text that is
  /// not a decimal integer is logged and keeps the field.
  void Parse(const std::map<std::string, std::string>& data);
  /// Stores the integer of data[key] in field; false (logged) when the key is missing or its text
  /// is not a decimal integer (the field keeps its value).
  static bool SetIntValue(const std::map<std::string, std::string>& data, const std::string& key, int& field);

  /// Every key, in field order.
  static inline const std::vector<std::string> Keys = {KeyRewardAdsAdmob, KeyRewardAdsHost,   KeyRewardAdsPangle,
                                                       KeyInterAdsAdmob,  KeyInterAdsPangle,  KeyInterstitialInterval,
                                                       KeyReviewWinCount, KeyReviewStageIndex};
};
