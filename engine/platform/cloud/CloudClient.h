#pragma once
// The cloud back-end client: a device login, the player's user data (key -> text) and the title
// data (key -> text) that operators set.
//
// Every request is asynchronous: it returns at once and exactly one of its two callbacks runs
// later, on the main thread, in step 2 of a frame (never inside the call that made the request).
// Requests of one client are answered in the order they were made. A request that gets no answer
// within the client's time-out fails with a CloudError of code Timeout; an answer that comes later
// is dropped. Callbacks of a client that has been destroyed never run.
//
// Two implementations sit behind this interface: the embedded back-end (EmbeddedCloud.h, a SQLite
// file in the data directory, the default) and a remote service over HTTP (HttpCloud.h).
// Every request and its outcome is traced as "cloud".
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/cloud/Protocol.h"

namespace engine::cloud {

/// One user-data record.
struct UserDataRecord {
  std::string Value;
};

/// The records found for a user-data request (absent keys have no entry).
struct GetUserDataResult {
  std::map<std::string, UserDataRecord> Data;
};

/// The client interface.
class CloudClient {
 public:
  using ErrorCallback = std::function<void(const CloudError&)>;
  virtual ~CloudClient() = default;

  /// Logs the device in (creating its account when asked); later requests act for that account.
  virtual void LoginWithAndroidDeviceID(const LoginRequest& request, std::function<void(const LoginResult&)> onSuccess,
                                        ErrorCallback onError) = 0;
  /// Writes user-data records of the logged-in account (all or none).
  virtual void UpdateUserData(const std::map<std::string, std::string>& data, std::function<void()> onSuccess,
                              ErrorCallback onError) = 0;
  /// Reads user-data records of the logged-in account.
  virtual void GetUserData(const std::vector<std::string>& keys,
                           std::function<void(const GetUserDataResult&)> onSuccess, ErrorCallback onError) = 0;
  /// Reads title data (keys without a value have no entry).
  virtual void GetTitleData(const std::vector<std::string>& keys,
                            std::function<void(const std::map<std::string, std::string>&)> onSuccess,
                            ErrorCallback onError) = 0;
  /// The account of the last successful login (empty before).
  [[nodiscard]] virtual std::string accountId() const = 0;
};

/// Which back-end the game's client talks to, set from the command line at start.
struct ClientSettings {
  /// Base URL of a remote service (http or https); empty: the embedded back-end.
  std::string baseUrl;
  /// The embedded back-end's database file; empty: DATA_DIR/cloud.sqlite.
  std::string databasePath;
  /// How long a request may take before it fails with Timeout.
  std::chrono::milliseconds timeout{8000};
  /// The embedded back-end's answers come in the frame after their requests, however long the
  /// file takes (each frame waits, at most the time-out, for the requests made before it): the
  /// headless runner's frames then do not depend on the speed of the disk.
  bool answersNextFrame = false;
};

/// The settings the game's client is made with.
[[nodiscard]] ClientSettings& Settings();
/// The embedded back-end's database file for the current data directory and settings.
[[nodiscard]] std::string DatabasePath();
/// The title data a new embedded database starts with: the "title_data" object (key -> text) of
/// ASSET_DIR/cloud/title_data.json. A missing or damaged file is logged and gives none.
[[nodiscard]] std::map<std::string, std::string> TitleDataDefaults();
/// A client as the settings say: the HTTP client when a base URL is set, else the embedded one
/// (seeded with TitleDataDefaults()).
[[nodiscard]] std::unique_ptr<CloudClient> MakeClient();
/// Adds --cloud-url URL, --cloud-db FILE and --cloud-timeout-ms N to the runner's command line.
void RegisterCommandLine();

}  // namespace engine::cloud
