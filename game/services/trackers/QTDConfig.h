#pragma once
// The trackers' identifiers, read from JSON files packed into the application.
#include <string>

namespace com::zorbel::vornaks {

/// Identifiers of the first analytics SDK ("TDConf.json").
class QTDConfig {
 public:
  /// The file's members.
  struct QConfigFile {
    std::string AnalyticsAppID;
    std::string AnalyticsChannelID;
  };
  QConfigFile Config;
  /// Stores the result of Load(json) in Config.
  void ReadConfig(const std::string& json) { Config = Load(json); }
  /// The configuration in a text; an empty one (logged) when the text has no braces or is not
  /// a JSON object.
  [[nodiscard]] static QConfigFile Load(const std::string& json);
};

/// Identifiers of the second analytics SDK ("TapdbConf.json").
class QTapdbConfig {
 public:
  /// The file's members.
  struct QConfigFile {
    std::string TapDB_Tracker_AppID;
    std::string TapDB_Tracker_ChannelID;
    std::string GameVersion_ID;
  };
  QConfigFile Config;
  /// Stores the result of Load(json) in Config.
  void ReadConfig(const std::string& json) { Config = Load(json); }
  /// The configuration in a text; an empty one (logged) when the text has no braces or is not
  /// a JSON object.
  [[nodiscard]] static QConfigFile Load(const std::string& json);
};

}  // namespace com::zorbel::vornaks
