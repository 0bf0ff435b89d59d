// The advert configuration: the asset "VXAdConfigData" and the identifier table
// "AndroidConfig/VXADLocalData", the two halves of the input (split at "\n====\n"), read from a
// scratch resource directory; and the trackers' configuration files over both halves.
#include "FuzzSupport.h"
#include "services/adverts/ScriptableVXADConfig.h"
#include "services/trackers/QTDConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  com::zorbel::vornaks::ScriptableVXADConfig::ResourceDirectory = fuzz::ScratchDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace com::zorbel::vornaks;
  const std::string input = fuzz::Text(data, size);
  auto [asset, table] = fuzz::SplitTwo(input);
  const std::string& dir = fuzz::ScratchDir();
  fuzz::WriteFile(dir + "/" + ScriptableVXADConfig::ASSET_NAME + ".json", asset);
  fuzz::WriteFile(dir + "/" + ScriptableVXADConfig::ID_TABLE_NAME + ".json", table);
  if (auto config = ScriptableVXADConfig::LoadAsset()) {
    config->LoadConfigureJson();
    for (const auto& item : config->AdConfigureIDs) (void)config->GetAdConfigureID(item.Key);
    (void)config->GetAdConfigureID(ScriptableVXADConfig::TAG_VXAD + ScriptableVXADConfig::APPID_SUFFIX);
  }
  for (std::string_view part : {asset, table}) {
    (void)QTDConfig::Load(std::string(part));
    (void)QTapdbConfig::Load(std::string(part));
  }
  return 0;
}
