/*
 * Turns title-data texts into integer tuning fields one key at a time, so a bad value affects only
 * its own field.
 */
#include "store/PlayFabTitleData.h"

#include "engine/core/Log.h"
#include "store/DecimalText.h"

void PlayFabTitleData::Parse(const std::map<std::string, std::string>& data) {
  // Matched with Keys by position: both lists need the same order and length, or values land in
  // the wrong field.
  int* fields[] = {&rewardAdsAdmob, &rewardAdsHost,           &rewardAdsPangle, &interAdsAdmob,
                   &interAdsPangle, &interstitialAdsInterval, &reviewWinCount,  &reviewStageIndex};
  for (size_t i = 0; i < Keys.size(); ++i) SetIntValue(data, Keys[i], *fields[i]);
}

bool PlayFabTitleData::SetIntValue(const std::map<std::string, std::string>& data, const std::string& key, int& field) {
  auto it = data.find(key);
  if (it == data.end()) {
    engine::Debug::LogError("No key in title data result: " + key);
    return false;
  }
  if (auto value = ParseDecimalInt(it->second)) {
    field = *value;
    return true;
  }
  engine::Debug::LogError("TitleData.Parse failed to parse as int: " + key);
  return false;
}
