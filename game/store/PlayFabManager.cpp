/*
 * Carries the cloud session from login to merged settings: a login leads to an upload or a
 * download of purchase records, and in both cases to a title-data request. Answers arrive in later
 * frames, so the callbacks hold a Ref to the manager and check it before use. Purchase records end
 * up in PlayerPrefs, tuning values in titleData.
 */
#include "store/PlayFabManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "store/DecimalText.h"

using namespace engine;

namespace {

// Surrounding blanks and letter case are ignored, so " True " counts as set, while "1" or a
// missing key does not. The casts to unsigned char are needed because the cctype functions are
// undefined for negative values.
bool IsOverride(const cloud::GetUserDataResult& result) {
  auto it = result.Data.find(cloud::kOperatorOverrideKey);
  if (it == result.Data.end()) return false;
  std::string v = it->second.Value;
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  v.erase(v.begin(), std::find_if_not(v.begin(), v.end(), blank));
  // base() of the reverse search points just past the last non-blank character, so only the
  // trailing blanks are erased.
  v.erase(std::find_if_not(v.rbegin(), v.rend(), blank).base(), v.end());
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v == "true";
}

}  // namespace

void PlayFabManager::Login() {
  if (!api) {
    Debug::LogError("PlayFabManager: no request component");
    return;
  }
  Ref<PlayFabManager> self(this);
  api->Login(
      [self](const cloud::LoginResult& r) {
        if (self) self->OnLoginSuccess(r);
      },
      [self](const cloud::CloudError& e) {
        if (self) self->OnLoginFailure(e);
      });
}

void PlayFabManager::OnLoginSuccess(const cloud::LoginResult& result) {
  PlayFabId = result.PlayFabId;
  if (!api) return;
  // A new account has no records to merge, so the device's values become its first ones.
  if (result.NewlyCreated) {
    api->InitializeUserData();
  } else {
    Ref<PlayFabManager> self(this);
    api->FetchUserData([self](const cloud::GetUserDataResult& r) {
      if (self) self->OnUserDataFetched(r);
    });
  }
  // Does not wait for the user-data answer; the two requests are independent.
  FetchTitleData();
}

void PlayFabManager::OnLoginFailure(const cloud::CloudError& error) { Debug::LogError(error.GenerateErrorReport()); }

void PlayFabManager::OnUserDataFetched(const cloud::GetUserDataResult& result) {
  bool override = IsOverride(result);
  // Each record is read on its own: a missing or unreadable one counts as 0 for its key only.
  for (const std::string& key : PlayFabAPIs::PurchaseKeys) {
    int local = PlayerPrefs::GetInt(key, 0);
    int server = 0;
    auto it = result.Data.find(key);
    std::string error;
    if (it == result.Data.end()) {
      Debug::LogError("The given key '" + key + "' was not present in the user data.");
    } else if (auto v = ParseDecimalInt(it->second.Value, &error)) {
      server = *v;
    } else {
      Debug::LogError(error + " (" + key + ")");
    }
    // With 3 on the device, a cloud value of 5 replaces it and a cloud value of 2 does not, unless
    // the override is set, which makes it 2.
    if (override || server > local) {
      PlayerPrefs::SetInt(key, server);
      Debug::Log(key + " modified by server value: " + std::to_string(local) + " -> " + std::to_string(server));
    }
  }
  PlayerPrefs::Save();
}

void PlayFabManager::FetchTitleData() {
  if (!api) return;
  Ref<PlayFabManager> self(this);
  api->FetchTitleData(PlayFabTitleData::Keys, [self](const std::map<std::string, std::string>& data) {
    if (self) self->titleData.Parse(data);
  });
}

PlayFabTitleData& PlayFabManager::CurrentTitleData() {
  if (auto* m = FindObjectOfType<PlayFabManager>()) return m->titleData;
  // Static, so the returned reference stays valid after the call.
  static PlayFabTitleData defaults;
  return defaults;
}

std::string PlayFabManager::CurrentPlayFabId() {
  auto* m = FindObjectOfType<PlayFabManager>();
  return m ? m->PlayFabId : std::string();
}
