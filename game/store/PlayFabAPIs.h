#pragma once
// The cloud data requests of the game: the device login, the player's purchase records and the
// title data. Each request is asynchronous; its answer arrives on the main thread in a later
// frame. The requests go to the cloud back-end client (the embedded back-end unless the command
// line names a remote service), made at the first request.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SaveData.h"
#include "engine/core/GameObject.h"
#include "engine/platform/cloud/CloudClient.h"

/// The cloud request component.
class PlayFabAPIs : public engine::Component {
 public:
  /// The player-data keys the device keeps and sends.
  static inline const std::vector<std::string> PurchaseKeys = {SaveData::AdsItem1, SaveData::AdsItem2,
                                                               SaveData::AdsItem3, SaveData::AdsRemoveRecord};

  /// Logs in with the device identifier and model, creating the account when there is none.
  void Login(std::function<void(const engine::cloud::LoginResult&)> OnLoginSuccess,
             std::function<void(const engine::cloud::CloudError&)> OnLoginFailure);
  /// Sends the four local purchase values (0 when absent) as decimal texts.
  void InitializeUserData();
  /// Sends one purchase count and the advert-removal record "C_sv_00_rc" = "1".
  void UpdateUserDataOnPurchase(const std::string& key, int value);
  /// Reads the purchase records and "override".
  void FetchUserData(std::function<void(const engine::cloud::GetUserDataResult&)> onSuccess);
  /// Reads title data for the keys.
  void FetchTitleData(const std::vector<std::string>& keys,
                      std::function<void(const std::map<std::string, std::string>&)> onSuccess);

  /// The device identifier of the login: on Android the secure Android id read through the Java
  /// bridge; elsewhere (or when the bridge fails) the stable player id kept in the settings store.
  [[nodiscard]] static std::string DeviceIdentifier();
  /// The client in use (made on first use).
  [[nodiscard]] engine::cloud::CloudClient& client();
  /// Replaces the client (tests, other back-ends).
  void SetClient(std::unique_ptr<engine::cloud::CloudClient> client) { client_ = std::move(client); }

 private:
  void SendUserData(const std::map<std::string, std::string>& data);
  std::unique_ptr<engine::cloud::CloudClient> client_;
};
