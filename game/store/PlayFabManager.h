#pragma once
// The cloud data manager: logs the device in at start-up, merges the player's cloud purchase
// records into the local settings and reads the remote tuning values (title data). It lives on
// a persistent object of the start-up scene together with its request component.
#include <string>

#include "engine/platform/cloud/CloudClient.h"
#include "framework/SingletonSceneComponent.h"
#include "store/PlayFabAPIs.h"
#include "store/PlayFabTitleData.h"

/// The cloud data manager (scene-component singleton).
class PlayFabManager : public SingletonSceneComponent<PlayFabManager> {
 public:
  /// The account identifier of the last successful login; empty before.
  std::string PlayFabId;
  /// The request component (set in the scene).
  engine::Ref<PlayFabAPIs> api;
  /// The remote tuning values; the defaults until the title data arrives.
  PlayFabTitleData titleData;

  /// Called by start-up; nothing to prepare.
  void Setup() {}
  /// Logs the device in (start-up calls it once per run).
  void Login();
  /// Keeps the account id, then pushes the local values (new account) or merges the cloud's,
  /// and reads the title data.
  void OnLoginSuccess(const engine::cloud::LoginResult& result);
  /// Logs the client's error report; nothing else happens in this run.
  void OnLoginFailure(const engine::cloud::CloudError& error);
  /// The merge: a cloud value replaces the local one when it is larger, or always under the
  /// operators' "override"; then the settings are saved.
  void OnUserDataFetched(const engine::cloud::GetUserDataResult& result);
  /// Reads the title data of every key of PlayFabTitleData::Keys into titleData.
  void FetchTitleData();

  /// The tuning values of the manager when one exists, else the defaults (screens read this).
  [[nodiscard]] static PlayFabTitleData& CurrentTitleData();
  /// The player's account id when a manager exists and has logged in, else empty.
  [[nodiscard]] static std::string CurrentPlayFabId();
};
