/*
 * Sends the game's login, player-data and title-data requests through one client, created on
 * demand and shared by the component's methods. Login hands both outcomes to the caller, while the
 * data requests log their errors here and pass on only a successful read. Values travel as decimal
 * text in both directions.
 */
#include "store/PlayFabAPIs.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/java/Java.h"
#include "engine/platform/java/SimulatedDevice.h"
#include "framework/FrameworkUtils.h"

using namespace engine;

cloud::CloudClient& PlayFabAPIs::client() {
  // A client given through SetClient beforehand is kept, because one is made only when the pointer
  // is null.
  if (!client_) client_ = cloud::MakeClient();
  return *client_;
}

std::string PlayFabAPIs::DeviceIdentifier() {
  if (Application::platform() == RuntimePlatform::Android) {
    auto activity = java::JavaClass(java::kPlayerClassName).GetStatic<java::JavaObject>("currentActivity");
    // Each step runs only if the one before it succeeded; otherwise it carries the earlier error
    // along. The single log line below therefore reports the first step that failed.
    auto resolver = activity ? activity.value().Call<java::JavaObject>("getContentResolver")
                             : java::Result<java::JavaObject>(java::Failure{activity.error()});
    auto id = resolver ? java::JavaClass(java::kSecureSettingsClassName)
                             .CallStatic<std::string>("getString", resolver.value(), "android_id")
                       : java::Result<std::string>(java::Failure{resolver.error()});
    // An empty identifier is treated as a failure, since it could not tell one device from
    // another.
    if (id && !id.value().empty()) return id.value();
    Debug::LogError("PlayFabAPIs: the Android id cannot be read: " + (id ? std::string("empty") : id.error()));
  }
  return com::zorbel::vornaks::FrameworkUtils::GetRandomUserId();
}

void PlayFabAPIs::Login(std::function<void(const cloud::LoginResult&)> OnLoginSuccess,
                        std::function<void(const cloud::CloudError&)> OnLoginFailure) {
  // The same request is used on every platform, so outside Android the stored random user id takes
  // the place of the Android id.
  cloud::LoginRequest request{DeviceIdentifier(), SystemInfo::deviceModel(), true};
  client().LoginWithAndroidDeviceID(request, std::move(OnLoginSuccess), std::move(OnLoginFailure));
}

void PlayFabAPIs::SendUserData(const std::map<std::string, std::string>& data) {
  client().UpdateUserData(
      data, [] { Debug::Log("Success User Data Update"); },
      [](const cloud::CloudError& e) { Debug::LogError("Fails User Data Update: " + e.errorMessage); });
}

void PlayFabAPIs::InitializeUserData() {
  std::map<std::string, std::string> data;
  for (const std::string& key : PurchaseKeys) data[key] = std::to_string(PlayerPrefs::GetInt(key, 0));
  SendUserData(data);
}

void PlayFabAPIs::UpdateUserDataOnPurchase(const std::string& key, int value) {
  // The value is the new total, not an increment: after a second purchase the request holds "2"
  // for the item and "1" for the removal record.
  SendUserData({{key, std::to_string(value)}, {SaveData::AdsRemoveRecord, "1"}});
}

void PlayFabAPIs::FetchUserData(std::function<void(const cloud::GetUserDataResult&)> onSuccess) {
  // Works on a copy because PurchaseKeys also defines what InitializeUserData sends, and the
  // override key is only to be read.
  std::vector<std::string> keys = PurchaseKeys;
  keys.push_back(cloud::kOperatorOverrideKey);
  client().GetUserData(keys, std::move(onSuccess), [](const cloud::CloudError& e) {
    Debug::LogError("Fails User Data Update: " + e.errorMessage);
  });
}

void PlayFabAPIs::FetchTitleData(const std::vector<std::string>& keys,
                                 std::function<void(const std::map<std::string, std::string>&)> onSuccess) {
  // On an error the caller's handler is not called from here; only the log shows it.
  client().GetTitleData(keys, std::move(onSuccess), [](const cloud::CloudError& e) {
    Debug::LogError("Fails Title Data Update: " + e.errorMessage);
  });
}
