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

#include "engine/platform/cloud/OperatorStore.h"

struct sqlite3;

namespace engine::cloud {

/// The back-end's database.
class CloudDatabase final : public OperatorStore {
 public:
  /// Opens (and creates, with its folders) the database file. Null, with the reason, on failure.
  static std::unique_ptr<CloudDatabase> Open(const std::string& path, std::string& error, int busyTimeoutMs = 2000);
  ~CloudDatabase() override;
  CloudDatabase(const CloudDatabase&) = delete;
  CloudDatabase& operator=(const CloudDatabase&) = delete;

  /// The account of a device identifier; created (with a fresh 16-digit identifier) when there
  /// is none and `create` is set, else AccountNotFound. Records the device model and the time.
  Outcome<LoginResult> Login(const std::string& deviceId, const std::string& deviceModel, bool create);
  // OperatorStore:
  Outcome<Done> UpdateUserData(const std::string& accountId, const std::map<std::string, std::string>& data,
                               Writer writer) override;
  Outcome<Done> DeleteUserData(const std::string& accountId, const std::vector<std::string>& keys) override;
  Outcome<std::map<std::string, std::string>> GetUserData(const std::string& accountId,
                                                          const std::vector<std::string>& keys) override;
  Outcome<std::map<std::string, std::string>> GetTitleData(const std::vector<std::string>& keys) override;
  Outcome<Done> SetTitleData(const std::string& key, const std::string& value) override;
  /// A later seeding does not bring a removed value back.
  Outcome<Done> DeleteTitleData(const std::string& key) override;
  Outcome<std::vector<AccountRow>> ListAccounts() override;
  Outcome<AccountRow> FindAccount(const std::string& idOrDevice) override;
  /// Writes the defaults of the keys never seeded or cleared in this database, where no value
  /// is set (all or none); returns how many values were written.
  Outcome<int> SeedTitleData(const std::map<std::string, std::string>& defaults);

 private:
  explicit CloudDatabase(sqlite3* db) : db_(db) {}
  Outcome<Done> Exec(const char* sql);
  [[nodiscard]] CloudError LastError(const std::string& what) const;
  sqlite3* db_;
};

}  // namespace engine::cloud
