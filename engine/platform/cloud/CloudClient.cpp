/*
 * Holds the process-wide cloud settings and turns them into a client. The command-line options
 * write into the settings, and MakeClient reads them to choose between the remote and the embedded
 * back-end, so the options have to be parsed before a client is made.
 */
#include "engine/platform/cloud/CloudClient.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/cloud/EmbeddedCloud.h"
#include "engine/platform/cloud/HttpCloud.h"
#include "engine/platform/cloud/TitleDefaults.h"

namespace engine::cloud {

ClientSettings& Settings() {
  static ClientSettings settings;
  return settings;
}

std::string DatabasePath() {
  const ClientSettings& s = Settings();
  // Worked out anew at each call, so a changed data directory or setting shows in the next answer.
  return s.databasePath.empty() ? Application::persistentDataPath() + "/cloud.sqlite" : s.databasePath;
}

std::map<std::string, std::string> TitleDataDefaults() {
  return ReadTitleDataDefaults(Application::assetPath() + "/cloud/title_data.json");
}

std::unique_ptr<CloudClient> MakeClient() {
  const ClientSettings& s = Settings();
  // A base URL wins: the database path and the title defaults are then not looked at.
  if (!s.baseUrl.empty()) return std::make_unique<HttpCloudClient>(s.baseUrl, s.timeout);
  auto client = std::make_unique<EmbeddedCloudClient>(DatabasePath(), s.timeout, TitleDataDefaults());
  client->SetAnswersNextFrame(s.answersNextFrame);
  return client;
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
                           // The whole text must be a number from 1 to 600000 (ten minutes).
                           // "500ms" stops before the end and is rejected, as are empty text and a
                           // value too large for the type.
                           if (r.ec != std::errc() || r.ptr != v.data() + v.size() || ms < 1 || ms > 600000)
                             return false;
                           Settings().timeout = std::chrono::milliseconds(ms);
                           return true;
                         });
}

}  // namespace engine::cloud
