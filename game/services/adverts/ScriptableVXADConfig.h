#pragma once
// The advert configuration asset "VXAdConfigData": which plug-in serves each advert kind, and a
// table of advert identifiers read from the text resource "AndroidConfig/VXADLocalData".
// Resources are JSON files under ASSET_DIR/resources/ (NAME.json).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace com::zorbel::vornaks {

/// Advert plug-ins on Android.
enum class E_AndroidAdPlatform : int32_t { NONE = 0, VXADSDK = 1 };
/// Advert providers on iOS.
enum class E_IOSAdPlatform : int32_t { NONE = 0, TOPON = 2 };

/// The advert configuration asset.
class ScriptableVXADConfig {
 public:
  static inline const std::string BANNER_SUFFIX = ".banner";
  static inline const std::string APPID_SUFFIX = ".appid";
  static inline const std::string APPKEY_SUFFIX = ".appkey";
  static inline const std::string INST_SUFFIX = ".inst";
  static inline const std::string VIDEO_SUFFIX = ".video";
  static inline const std::string VERSION_SUFFIX = ".version";
  static inline const std::string CHANNEL_SUFFIX = ".channel";
  static inline const std::string TAG_TOPON = "topon";
  static inline const std::string TAG_TAPDB = "tapdb";
  static inline const std::string TAG_VXAD = "vxad";
  /// The resource names.
  static inline const std::string ASSET_NAME = "VXAdConfigData";
  static inline const std::string ID_TABLE_NAME = "AndroidConfig/VXADLocalData";

  /// A key and value of the identifier table.
  struct GameADIDItem {
    std::string Key;
    std::string Value;
  };

  E_AndroidAdPlatform AndroidBannerPlatform = E_AndroidAdPlatform::VXADSDK;
  E_IOSAdPlatform IOSBannerPlatform = E_IOSAdPlatform::TOPON;
  E_AndroidAdPlatform AndroidInstPlatform = E_AndroidAdPlatform::VXADSDK;
  E_IOSAdPlatform IOSInstPlatform = E_IOSAdPlatform::TOPON;
  E_AndroidAdPlatform AndroidVideoPlatform = E_AndroidAdPlatform::VXADSDK;
  E_IOSAdPlatform IOSVideoAdPlatform = E_IOSAdPlatform::TOPON;
  /// Advert identifiers by key, in the table's key order.
  std::vector<GameADIDItem> AdConfigureIDs;

  /// Replaces the identifier table with the text resource's JSON object of strings; keeps the
  /// old table (error logged) when the resource is not such an object, and when it is missing.
  void LoadConfigureJson();
  /// The value of the first key, in table order, that equals `key` ignoring case; none if absent.
  [[nodiscard]] std::optional<std::string> GetAdConfigureID(const std::string& key) const;

  /// The asset from resources; null when there is none (or it is not a readable asset, logged).
  [[nodiscard]] static std::unique_ptr<ScriptableVXADConfig> LoadAsset();
  /// The text of a resource; none when it does not exist.
  [[nodiscard]] static std::optional<std::string> LoadTextResource(const std::string& name);
  /// Where resources are read from (empty: ASSET_DIR/resources); tests point it elsewhere.
  static inline std::string ResourceDirectory;
};

}  // namespace com::zorbel::vornaks
