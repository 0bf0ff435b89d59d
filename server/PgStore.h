#pragma once
// The cloud service's store on PostgreSQL: accounts, user data, title data, session tickets and
// leaderboards, through a pool of libpqxx connections.
//
// Every call is one transaction on one pooled connection (the frequent ones a single statement)
// and every statement is prepared, with
// every key, value and identifier bound as data. The player's calls take the hash of a session
// ticket and look the session up in the same transaction, so that an expired or unknown ticket
// changes nothing. A connection that breaks (the database restarted, the network cut) is
// dropped and the call is tried once more on a fresh one, unless its commit had been sent (then
// it fails with ServiceUnavailable and may or may not have happened: it was not acknowledged).
// The pool opens connections as they are needed, up to its size; a call that finds none free
// within the wait fails with ServiceUnavailable. Calls may come from any thread.
//
// The statements are kept to what PostgreSQL-compatible distributed SQL engines accept (no
// advisory locks, no system columns, upserts with ON CONFLICT), so that the same service can move
// onto one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <pqxx/transaction>
#include <string>
#include <vector>

#include "engine/platform/cloud/OperatorStore.h"

namespace server {

using engine::cloud::Done;
using engine::cloud::Outcome;

/// How the store reaches the database.
struct StoreOptions {
  /// A libpq connection URL (postgresql://user@host:port/database) or key=value string.
  std::string url;
  /// Most connections open at once.
  size_t poolSize = 8;
  /// How long a call waits for a free connection.
  std::chrono::milliseconds acquireTimeout{3000};
  /// How long a session ticket stays valid.
  std::chrono::seconds sessionLifetime{7 * 24 * 3600};
  /// Most live sessions one account keeps (the oldest go first).
  int sessionsPerAccount = 32;
};

/// A login's outcome: the account and the new session's ticket (given to the device only).
struct Session {
  engine::cloud::LoginResult result;
  std::string ticket;
};

/// The service's database.
class PgStore final : public engine::cloud::OperatorStore {
 public:
  explicit PgStore(StoreOptions options);
  ~PgStore() override;
  PgStore(const PgStore&) = delete;
  PgStore& operator=(const PgStore&) = delete;

  /// Connects and applies the schema migrations the database lacks; false, with the reason,
  /// when the database cannot be reached or a step fails.
  bool Migrate(std::string& error);
  /// Whether the database answers.
  Outcome<Done> Ping();
  /// Writes the defaults of the title-data keys never seeded or cleared in this database, where
  /// no value is set (all or none), as the embedded back-end does; returns how many were written.
  Outcome<int> SeedTitleData(const std::map<std::string, std::string>& defaults);

  // The players' calls (the ticket's hash names the session).
  /// Logs a device in (creating its account when asked) and opens a session.
  Outcome<Session> Login(const engine::cloud::LoginRequest& request);
  /// Writes records of the session's account (all or none); "override" is refused.
  Outcome<Done> UpdatePlayerData(const std::string& ticketHash, const std::map<std::string, std::string>& data);
  /// Reads records of the session's account.
  Outcome<std::map<std::string, std::string>> PlayerData(const std::string& ticketHash,
                                                         const std::vector<std::string>& keys);
  /// Reads title data for a session.
  Outcome<std::map<std::string, std::string>> TitleDataFor(const std::string& ticketHash,
                                                           const std::vector<std::string>& keys);
  /// Keeps the account's best score on the board (and its display name when one is given).
  Outcome<engine::cloud::SubmitResult> SubmitScore(const std::string& ticketHash,
                                                   const engine::cloud::ScoreSubmission& submission);
  /// The board's best scores and the session's account's own place.
  Outcome<engine::cloud::LeaderboardPage> Leaderboard(const std::string& ticketHash, const std::string& board,
                                                      int64_t count);

  // OperatorStore:
  Outcome<Done> UpdateUserData(const std::string& accountId, const std::map<std::string, std::string>& data,
                               engine::cloud::Writer writer) override;
  Outcome<Done> DeleteUserData(const std::string& accountId, const std::vector<std::string>& keys) override;
  Outcome<std::map<std::string, std::string>> GetUserData(const std::string& accountId,
                                                          const std::vector<std::string>& keys) override;
  Outcome<std::map<std::string, std::string>> GetTitleData(const std::vector<std::string>& keys) override;
  Outcome<Done> SetTitleData(const std::string& key, const std::string& value) override;
  /// A later seeding does not bring a removed value back.
  Outcome<Done> DeleteTitleData(const std::string& key) override;
  Outcome<std::vector<engine::cloud::AccountRow>> ListAccounts() override;
  Outcome<engine::cloud::AccountRow> FindAccount(const std::string& idOrDevice) override;

  /// Connections open now.
  [[nodiscard]] size_t openConnections() const;

 private:
  class Lease;
  /// Runs `body` in a transaction of type Tx on a pooled connection (see the file's comment).
  template <class T, class Tx = pqxx::work, class F>
  Outcome<T> Run(const char* what, F&& body);
  /// A read of records by keys for a session, in one statement (no rows: no session).
  Outcome<std::map<std::string, std::string>> SessionRead(const char* what, const char* statement,
                                                          const std::string& ticketHash,
                                                          const std::vector<std::string>& keys);
  std::unique_ptr<pqxx::connection> Connect(std::string& error);
  bool Acquire(std::unique_ptr<pqxx::connection>& out, std::string& error);
  void Release(std::unique_ptr<pqxx::connection> conn);
  void ReportReachable(bool reachable, const std::string& why);

  StoreOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  size_t open_ = 0;
  std::atomic<int> reachable_{-1};
  std::atomic<uint64_t> logins_{0};
};

/// A connection URL with its password hidden, for the log.
[[nodiscard]] std::string RedactUrl(const std::string& url);

}  // namespace server
