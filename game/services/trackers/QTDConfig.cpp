/*
 * Turns configuration text into plain structs of identifiers. Both Load functions use ReadObject
 * to get a JSON object and Member to pick out each text. Failure is never reported to the caller
 * except as empty strings; the difference between bad text and a missing member shows only in the
 * log.
 */
#include "services/trackers/QTDConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "framework/FrameworkUtils.h"

namespace com::zorbel::vornaks {
namespace {

// A member's text: strings as they are, numbers in their JSON form, anything else empty.
std::string Member(const nlohmann::ordered_json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  // An unquoted identifier reads like a quoted one: 1024 and "1024" both give the text 1024.
  if (it->is_number()) return it->dump();
  return "";
}

// The JSON object in a configuration text, or null (logged) when there is none.
nlohmann::ordered_json ReadObject(const std::string& json) {
  // Text without braces, such as an empty string, stops here before parsing. The order of the
  // braces is not checked, so "}{" is left to the parser.
  if (json.find('{') == std::string::npos || json.find('}') == std::string::npos) {
    engine::Log::Info("Load QConfigFile... failed");
    return nullptr;
  }
  engine::Log::Info("Load QConfigFile... ok");
  std::string error;
  auto j = FrameworkUtils::JsonDeserialize<nlohmann::ordered_json>(json, &error);
  // Valid JSON can still be refused: "[{}]" passes the brace check but is an array.
  if (!j || !j->is_object()) {
    engine::Log::Error("Load QConfigFile: not a JSON object" + (error.empty() ? "" : ": " + error));
    return nullptr;
  }
  return std::move(*j);
}

}  // namespace

QTDConfig::QConfigFile QTDConfig::Load(const std::string& json) {
  QConfigFile c;
  nlohmann::ordered_json j = ReadObject(json);
  // Null can only mean failure, since ReadObject otherwise returns an object. The text "{}" goes
  // on and leaves each member empty.
  if (j.is_null()) return c;
  c.AnalyticsAppID = Member(j, "AnalyticsAppID");
  c.AnalyticsChannelID = Member(j, "AnalyticsChannelID");
  return c;
}

QTapdbConfig::QConfigFile QTapdbConfig::Load(const std::string& json) {
  QConfigFile c;
  nlohmann::ordered_json j = ReadObject(json);
  if (j.is_null()) return c;
  c.TapDB_Tracker_AppID = Member(j, "TapDB_Tracker_AppID");
  c.TapDB_Tracker_ChannelID = Member(j, "TapDB_Tracker_ChannelID");
  c.GameVersion_ID = Member(j, "GameVersion_ID");
  return c;
}

}  // namespace com::zorbel::vornaks
