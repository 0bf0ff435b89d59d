#pragma once
// The embedded cloud back-end's store: one SQLite file with the accounts (one per device
// identifier), their user-data records (key -> text) and the title data (key -> text).
//
// Every statement is prepared and every key, value and identifier is bound as data. Writes run
// in transactions, so a request writes all of its records or none. A database held by another
// connection is waited for up to the busy time-out, then the call fails with ServiceUnavailable.
// One object is used from one thread at a time.
//
// Title data can be seeded with defaults (the game's own values): each default key is written
// at most once per database, and only where no value is set, so that what the operators set
// wins and a key they clear stays cleared (title_data_seeded remembers the keys already seeded
// or cleared).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/cloud/CloudClient.h"

struct sqlite3;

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

/// The back-end's database.
class CloudDatabase {
 public:
  /// Opens (and creates, with its folders) the database file. Null, with the reason, on failure.
  static std::unique_ptr<CloudDatabase> Open(const std::string& path, std::string& error, int busyTimeoutMs = 2000);
  ~CloudDatabase();
  CloudDatabase(const CloudDatabase&) = delete;
  CloudDatabase& operator=(const CloudDatabase&) = delete;

  /// The account of a device identifier; created (with a fresh 16-digit identifier) when there
  /// is none and `create` is set, else AccountNotFound. Records the device model and the time.
  Outcome<LoginResult> Login(const std::string& deviceId, const std::string& deviceModel, bool create);
  /// Writes records of an account (all or none). A client may not write "override".
  Outcome<Done> UpdateUserData(const std::string& accountId, const std::map<std::string, std::string>& data,
                               Writer writer);
  /// Removes records of an account (operators).
  Outcome<Done> DeleteUserData(const std::string& accountId, const std::vector<std::string>& keys);
  /// The records of an account among the keys (every record when `keys` is empty).
  Outcome<std::map<std::string, std::string>> GetUserData(const std::string& accountId,
                                                          const std::vector<std::string>& keys);
  /// The title data among the keys (all of it when `keys` is empty).
  Outcome<std::map<std::string, std::string>> GetTitleData(const std::vector<std::string>& keys);
  /// Sets a title-data value (operators).
  Outcome<Done> SetTitleData(const std::string& key, const std::string& value);
  /// Removes a title-data value (operators); a later seeding does not bring it back.
  Outcome<Done> DeleteTitleData(const std::string& key);
  /// Writes the defaults of the keys never seeded or cleared in this database, where no value
  /// is set (all or none); returns how many values were written.
  Outcome<int> SeedTitleData(const std::map<std::string, std::string>& defaults);
  /// Every account, oldest first.
  Outcome<std::vector<AccountRow>> ListAccounts();
  /// The account with that identifier, or the one of that device identifier.
  Outcome<AccountRow> FindAccount(const std::string& idOrDevice);

 private:
  explicit CloudDatabase(sqlite3* db) : db_(db) {}
  Outcome<Done> Exec(const char* sql);
  [[nodiscard]] CloudError LastError(const std::string& what) const;
  sqlite3* db_;
};

}  // namespace engine::cloud
