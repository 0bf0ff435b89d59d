/*
 * Reads advert settings from size-limited JSON resources. LoadAsset either returns a complete
 * configuration or null, and LoadConfigureJson can later replace the identifier table of an
 * existing one from a second resource. GetAdConfigureID searches whichever table is current. The
 * JSON is parsed into an ordered type because the search takes the first match, so the order of
 * keys in the text matters.
 */
#include "services/adverts/ScriptableVXADConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "framework/FrameworkUtils.h"
#include "framework/XPlayerPrefs.h"

namespace com::zorbel::vornaks {
namespace {

// 1,048,576 bytes, the limit handed to the bounded read.
constexpr size_t kMaxResourceBytes = 1u << 20;

// An enumeration member of the asset: its name or its number; false when it is neither.
template <class E>
bool ReadPlatform(const nlohmann::ordered_json& j, const char* field,
                  std::initializer_list<std::pair<const char*, E>> names, E& out) {
  auto it = j.find(field);
  // A missing field is no error: the member keeps its default from the header.
  if (it == j.end()) return true;
  if (it->is_number_integer()) {
    auto v = it->get<int64_t>();
    // Checked before narrowing, because a number such as 4294967297 would otherwise wrap to 1 and
    // pass for a real platform.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<E>(static_cast<int32_t>(v));
    return true;
  }
  // Names must match exactly, including case, so "none" is refused. Values of other types, such as
  // true or 1.5, also end in false.
  if (it->is_string())
    for (auto& [name, value] : names)
      if (it->get<std::string>() == name) {
        out = value;
        return true;
      }
  return false;
}

}  // namespace

std::optional<std::string> ScriptableVXADConfig::LoadTextResource(const std::string& name) {
  std::string dir = ResourceDirectory.empty() ? engine::Application::assetPath() + "/resources" : ResourceDirectory;
  return engine::ReadFileBounded(dir + "/" + name + ".json", kMaxResourceBytes);
}

std::unique_ptr<ScriptableVXADConfig> ScriptableVXADConfig::LoadAsset() {
  auto text = LoadTextResource(ASSET_NAME);
  if (!text) return nullptr;
  std::string error;
  auto j = FrameworkUtils::JsonDeserialize<nlohmann::ordered_json>(*text, &error);
  if (!j || !j->is_object()) {
    engine::Log::Error("ScriptableVXADConfig: " + ASSET_NAME + " is not an asset" +
                       (error.empty() ? "" : ": " + error));
    return nullptr;
  }
  auto config = std::make_unique<ScriptableVXADConfig>();
  using A = E_AndroidAdPlatform;
  using I = E_IOSAdPlatform;
  std::initializer_list<std::pair<const char*, A>> android = {{"NONE", A::NONE}, {"VXADSDK", A::VXADSDK}};
  std::initializer_list<std::pair<const char*, I>> ios = {{"NONE", I::NONE}, {"TOPON", I::TOPON}};
  // The chain stops at the first field that cannot be read; the partly filled configuration is
  // then dropped, never returned.
  bool ok = ReadPlatform(*j, "AndroidBannerPlatform", android, config->AndroidBannerPlatform) &&
            ReadPlatform(*j, "IOSBannerPlatform", ios, config->IOSBannerPlatform) &&
            ReadPlatform(*j, "AndroidInstPlatform", android, config->AndroidInstPlatform) &&
            ReadPlatform(*j, "IOSInstPlatform", ios, config->IOSInstPlatform) &&
            ReadPlatform(*j, "AndroidVideoPlatform", android, config->AndroidVideoPlatform) &&
            ReadPlatform(*j, "IOSVideoAdPlatform", ios, config->IOSVideoAdPlatform);
  if (!ok) {
    engine::Log::Error("ScriptableVXADConfig: " + ASSET_NAME + " names an unknown advert platform");
    return nullptr;
  }
  // The table is optional here, and entries that are not strings are skipped, whereas
  // LoadConfigureJson rejects the whole table for one of them.
  if (auto ids = j->find("AdConfigureIDs"); ids != j->end() && ids->is_object())
    for (auto& [k, v] : ids->items())
      if (v.is_string()) config->AdConfigureIDs.push_back({k, v.get<std::string>()});
  return config;
}

void ScriptableVXADConfig::LoadConfigureJson() {
  auto text = LoadTextResource(ID_TABLE_NAME);
  if (!text) return;
  std::string error;
  auto j = FrameworkUtils::JsonDeserialize<nlohmann::ordered_json>(*text, &error);
  if (!j || !j->is_object()) {
    engine::Log::Error(error.empty() ? "VXADLocalData is not a JSON object of strings" : error);
    return;
  }
  // Filled on the side and moved in only after every entry has passed, so a bad value halfway
  // through leaves the old identifiers whole.
  std::vector<GameADIDItem> table;
  for (auto& [k, v] : j->items()) {
    if (!v.is_string()) {
      engine::Log::Error("VXADLocalData: the value of \"" + k + "\" is not a string");
      return;
    }
    table.push_back({k, v.get<std::string>()});
  }
  AdConfigureIDs = std::move(table);
}

std::optional<std::string> ScriptableVXADConfig::GetAdConfigureID(const std::string& key) const {
  // A linear search; if "a.appid" and "A.APPID" are both present, the earlier entry hides the
  // later one.
  for (const GameADIDItem& item : AdConfigureIDs)
    if (IgnoreCaseKey{}(item.Key, key)) return item.Value;
  return std::nullopt;
}

}  // namespace com::zorbel::vornaks
