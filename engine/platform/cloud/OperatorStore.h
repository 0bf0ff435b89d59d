#pragma once
// What an operator does with a cloud back-end's store, whichever it is: the embedded SQLite file
// (CloudDatabase.h) or the service's PostgreSQL database (server/PgStore.h). The operators' tool
// (velmora-cloud) speaks to either through this interface.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/cloud/Protocol.h"

namespace engine::cloud {

/// The value of a database call, or the error it failed with.
template <class T>
struct Outcome {
  std::optional<T> value;
  CloudError error;
  /// A success.
  static Outcome Ok(T v) { return Outcome{std::move(v), {}}; }
  /// A failure.
  static Outcome Err(ErrorCode code, std::string message) {
    return Outcome{std::nullopt, {code, std::move(message), {}}};
  }
  [[nodiscard]] bool ok() const { return value.has_value(); }
  explicit operator bool() const { return ok(); }
};

/// Nothing to return.
struct Done {};

/// One account.
struct AccountRow {
  std::string id;
  std::string deviceId;
  std::string deviceModel;
  /// Unix seconds.
  int64_t createdAt = 0;
  int64_t lastLogin = 0;
};

/// Who writes user data: the game's client (which may not write the operators' key) or an operator.
enum class Writer { Client, Operator };

/// The operations on accounts, user data and title data.
class OperatorStore {
 public:
  virtual ~OperatorStore() = default;
  /// Writes records of an account (all or none). A client may not write "override".
  virtual Outcome<Done> UpdateUserData(const std::string& accountId, const std::map<std::string, std::string>& data,
                                       Writer writer) = 0;
  /// Removes records of an account (operators).
  virtual Outcome<Done> DeleteUserData(const std::string& accountId, const std::vector<std::string>& keys) = 0;
  /// The records of an account among the keys (every record when `keys` is empty).
  virtual Outcome<std::map<std::string, std::string>> GetUserData(const std::string& accountId,
                                                                  const std::vector<std::string>& keys) = 0;
  /// The title data among the keys (all of it when `keys` is empty).
  virtual Outcome<std::map<std::string, std::string>> GetTitleData(const std::vector<std::string>& keys) = 0;
  /// Sets a title-data value (operators).
  virtual Outcome<Done> SetTitleData(const std::string& key, const std::string& value) = 0;
  /// Removes a title-data value (operators).
  virtual Outcome<Done> DeleteTitleData(const std::string& key) = 0;
  /// Every account, oldest first.
  virtual Outcome<std::vector<AccountRow>> ListAccounts() = 0;
  /// The account with that identifier, or the one of that device identifier.
  virtual Outcome<AccountRow> FindAccount(const std::string& idOrDevice) = 0;
};

}  // namespace engine::cloud
