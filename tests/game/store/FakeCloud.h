/*
 * Takes the place of a real CloudClient in the store tests. The request methods note their name,
 * and their data or keys if they have any, in the shared Record, then pass the callbacks to Answer
 * together with a copy of the scripted reply. Answer posts a task to the engine that calls the
 * error callback if a failure was set and the success callback otherwise. A test therefore sets
 * the reply or the failure before the request is made, and steps the engine before it looks at the
 * outcome.
 */
#pragma once
// A scripted cloud client: it records every request and answers on the next frame with what the
// test set, as the real clients do.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/cloud/CloudClient.h"

struct FakeCloud : engine::cloud::CloudClient {
  /// What the client was asked, kept beyond the client's life.
  struct Record {
    std::vector<std::string> calls;
    std::vector<std::map<std::string, std::string>> updates;
    // User-data and title-data requests share this list in the order they were made, so keys[0]
    // belongs to whichever of them came first.
    std::vector<std::vector<std::string>> keys;
  };
  std::shared_ptr<Record> record = std::make_shared<Record>();
  engine::cloud::LoginResult login{"FAKE0001", false};
  engine::cloud::GetUserDataResult userData;
  std::map<std::string, std::string> titleData;
  /// When set, every request fails with it.
  std::optional<engine::cloud::CloudError> failure;

  void LoginWithAndroidDeviceID(const engine::cloud::LoginRequest&,
                                std::function<void(const engine::cloud::LoginResult&)> ok,
                                ErrorCallback error) override {
    record->calls.push_back("login");
    Answer([ok, l = login] { ok(l); }, error);
  }
  void UpdateUserData(const std::map<std::string, std::string>& data, std::function<void()> ok,
                      ErrorCallback error) override {
    record->calls.push_back("update");
    record->updates.push_back(data);
    Answer(ok, error);
  }
  void GetUserData(const std::vector<std::string>& keys,
                   std::function<void(const engine::cloud::GetUserDataResult&)> ok, ErrorCallback error) override {
    record->calls.push_back("get");
    record->keys.push_back(keys);
    Answer([ok, d = userData] { ok(d); }, error);
  }
  void GetTitleData(const std::vector<std::string>& keys,
                    std::function<void(const std::map<std::string, std::string>&)> ok, ErrorCallback error) override {
    record->calls.push_back("title");
    record->keys.push_back(keys);
    Answer([ok, d = titleData] { ok(d); }, error);
  }
  // Gives the scripted id even before a login was made.
  [[nodiscard]] std::string accountId() const override { return login.PlayFabId; }

 private:
  void Answer(std::function<void()> ok, ErrorCallback error) {
    // The failure is copied and the task does not hold the client itself, so a later change of the
    // field or the end of the client does not affect an answer already under way.
    auto failure = this->failure;
    engine::Engine::Post([ok, error, failure] {
      if (failure)
        error(*failure);
      else
        ok();
    });
  }
};
