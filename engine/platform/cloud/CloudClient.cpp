#include "engine/platform/cloud/CloudClient.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/cloud/EmbeddedCloud.h"
#include "engine/platform/cloud/HttpCloud.h"

namespace engine::cloud {

const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::ServiceUnavailable: return "ServiceUnavailable";
    case ErrorCode::Timeout: return "Timeout";
    case ErrorCode::MalformedAnswer: return "MalformedAnswer";
    case ErrorCode::NotLoggedIn: return "NotLoggedIn";
    case ErrorCode::InvalidRequest: return "InvalidRequest";
    case ErrorCode::AccountNotFound: return "AccountNotFound";
    case ErrorCode::Internal: return "Internal";
  }
  return "Internal";
}

std::string CloudError::GenerateErrorReport() const {
  return (request.empty() ? std::string("cloud request") : request) + " failed: " + ErrorCodeName(code) + ": " +
         errorMessage;
}

std::string CheckKeys(const std::vector<std::string>& keys) {
  if (keys.size() > kMaxKeysPerRequest) return "too many keys in one request";
  for (auto& k : keys)
    if (k.empty() || k.size() > kMaxKeyBytes) return "a key is empty or longer than " + std::to_string(kMaxKeyBytes);
  return {};
}

std::string CheckClientUpdate(const std::map<std::string, std::string>& data) {
  if (data.empty()) return "no records to update";
  if (data.size() > kMaxKeysPerRequest) return "too many keys in one request";
  for (auto& [k, v] : data) {
    if (k == kOperatorOverrideKey)
      return std::string("the key \"") + kOperatorOverrideKey + "\" is set by operators only";
    if (k.empty() || k.size() > kMaxKeyBytes) return "a key is empty or longer than " + std::to_string(kMaxKeyBytes);
    if (v.size() > kMaxValueBytes) return "the value of \"" + k + "\" is longer than " + std::to_string(kMaxValueBytes);
  }
  return {};
}

ClientSettings& Settings() {
  static ClientSettings settings;
  return settings;
}

std::string DatabasePath() {
  const ClientSettings& s = Settings();
  return s.databasePath.empty() ? Application::persistentDataPath() + "/cloud.sqlite" : s.databasePath;
}

std::map<std::string, std::string> TitleDataDefaults() {
  const std::string path = Application::assetPath() + "/cloud/title_data.json";
  std::map<std::string, std::string> out;
  auto text = ReadFileBounded(path, 64 * 1024);
  if (!text) {
    Log::Error("cloud: cannot read the default title data " + path);
    return out;
  }
  auto doc = ParseJson(*text, path);
  auto data = doc.is_object() ? doc.find("title_data") : doc.end();
  if (data == doc.end() || !data->is_object()) {
    Log::Error("cloud: " + path + " has no \"title_data\" object; no default title data");
    return out;
  }
  for (auto& [key, value] : data->items()) {
    if (value.is_string())
      out[key] = value.get<std::string>();
    else
      Log::Error("cloud: the default title data \"" + key + "\" in " + path + " is not a text; left out");
  }
  return out;
}

std::unique_ptr<CloudClient> MakeClient() {
  const ClientSettings& s = Settings();
  if (!s.baseUrl.empty()) return std::make_unique<HttpCloudClient>(s.baseUrl, s.timeout);
  return std::make_unique<EmbeddedCloudClient>(DatabasePath(), s.timeout, TitleDataDefaults());
}

void RegisterCommandLine() {
  CommandLine::AddOption("--cloud-url", "URL", "use the cloud service at this http(s) address (default: embedded)",
                         [](const std::string& v) {
                           if (!v.starts_with("http://") && !v.starts_with("https://")) return false;
                           Settings().baseUrl = v;
                           return true;
                         });
  CommandLine::AddOption("--cloud-db", "FILE", "the embedded cloud back-end's database (default DATA_DIR/cloud.sqlite)",
                         [](const std::string& v) {
                           if (v.empty()) return false;
                           Settings().databasePath = v;
                           return true;
                         });
  CommandLine::AddOption("--cloud-timeout-ms", "N", "time-out of a cloud request in milliseconds (default 8000)",
                         [](const std::string& v) {
                           long long ms = 0;
                           auto r = std::from_chars(v.data(), v.data() + v.size(), ms);
                           if (r.ec != std::errc() || r.ptr != v.data() + v.size() || ms < 1 || ms > 600000)
                             return false;
                           Settings().timeout = std::chrono::milliseconds(ms);
                           return true;
                         });
}

}  // namespace engine::cloud
