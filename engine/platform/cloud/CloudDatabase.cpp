/*
 * Keeps accounts, their user data and the title data in one SQLite file. Open loads the library,
 * opens the file, sets up the connection and creates the tables; the other methods then run
 * prepared statements on that connection. Changes of several steps run inside a Transaction, which
 * undoes them on any early return. Failures travel as Outcome values, built by LastError from the
 * connection's latest error, so it has to be asked before another call on the connection replaces
 * that error.
 */
#include "engine/platform/cloud/CloudDatabase.h"

#include <sqlite3.h>

#include <filesystem>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/platform/Storage.h"

namespace engine::cloud {
namespace {

// SQLite, opened with the first database: a run whose cloud is never asked does not map it.
// clang-format off
#define SQLITE_FUNCTIONS(X) \
  X(open_v2, sqlite3_open_v2) \
  X(errmsg, sqlite3_errmsg) \
  X(errstr, sqlite3_errstr) \
  X(close, sqlite3_close) \
  X(busy_timeout, sqlite3_busy_timeout) \
  X(extended_result_codes, sqlite3_extended_result_codes) \
  X(db_config, sqlite3_db_config) \
  X(errcode, sqlite3_errcode) \
  X(prepare_v2, sqlite3_prepare_v2) \
  X(finalize, sqlite3_finalize) \
  X(bind_text, sqlite3_bind_text) \
  X(bind_int64, sqlite3_bind_int64) \
  X(step, sqlite3_step) \
  X(changes, sqlite3_changes) \
  X(reset, sqlite3_reset) \
  X(clear_bindings, sqlite3_clear_bindings) \
  X(column_text, sqlite3_column_text) \
  X(column_bytes, sqlite3_column_bytes) \
  X(column_int64, sqlite3_column_int64)
// clang-format on
VELMORA_LIBRARY_API(SqliteApi, SQLITE_FUNCTIONS)
// The library; every database was opened through it, so it is there for all their calls.
const SqliteApi& Sqlite() { return *LateLibrary<SqliteApi>(VELMORA_SQLITE_LIBRARY); }

// Whole seconds since the Unix epoch, the unit of the time columns.
int64_t NowSeconds() { return DateTime::Now().unixMicros() / 1000000; }

// A prepared statement; finalised with the object.
class Statement {
 public:
  // A failed prepare is kept in rc_, and Bind and Step then do nothing. Callers can therefore
  // chain calls and check once at the end.
  Statement(sqlite3* db, const char* sql) { rc_ = Sqlite().prepare_v2(db, sql, -1, &stmt_, nullptr); }
  // Finalising a null statement, as a failed prepare leaves it, does nothing in SQLite.
  ~Statement() { Sqlite().finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  [[nodiscard]] bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
  [[nodiscard]] int rc() const { return rc_; }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so a temporary string may be
    // bound. The explicit size keeps text with a zero byte whole.
    if (ok()) rc_ = Sqlite().bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, int64_t value) {
    if (ok()) rc_ = Sqlite().bind_int64(stmt_, index, value);
    return *this;
  }
  /// Steps once: true with a row, false when done or failed (see rc()).
  bool Step() {
    if (!ok()) return false;
    // Both the end of the rows and an error return false, so loops over rows have to look at rc()
    // afterwards: SQLITE_DONE means that the list is complete.
    rc_ = Sqlite().step(stmt_);
    return rc_ == SQLITE_ROW;
  }
  /// Steps a statement without rows; true when it completed.
  bool Run() {
    Step();
    return rc_ == SQLITE_DONE;
  }
  void Reset() {
    // Needed before a statement is bound and run again. The result of reset is not used because it
    // repeats the error of the previous run, which rc_ already held.
    Sqlite().reset(stmt_);
    Sqlite().clear_bindings(stmt_);
    rc_ = SQLITE_OK;
  }
  [[nodiscard]] std::string Text(int column) const {
    // The text is asked for before its length, the order SQLite advises, because the first call
    // may convert the value and so change its byte count. SQL NULL becomes an empty string.
    const auto* p = reinterpret_cast<const char*>(Sqlite().column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(Sqlite().column_bytes(stmt_, column))) : std::string();
  }
  [[nodiscard]] int64_t Int(int column) const { return Sqlite().column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock at the start, waiting up to the busy time-out. A plain BEGIN
    // would take it at the first write, where a transaction that has already read can fail because
    // another connection wrote meanwhile.
    Statement begin(db, "BEGIN IMMEDIATE");
    open_ = begin.Run();
    rc_ = begin.rc();
  }
  ~Transaction() {
    // Runs on each early return of the methods below. Statements declared after the transaction
    // are destroyed first, so they are finalised by the time this runs, and the error to return
    // has been built by then too.
    if (open_) Statement(db_, "ROLLBACK").Run();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  [[nodiscard]] bool open() const { return open_; }
  [[nodiscard]] int rc() const { return rc_; }
  bool Commit() {
    Statement commit(db_, "COMMIT");
    bool done = commit.Run();
    rc_ = commit.rc();
    // After a failed commit open_ stays true, so the destructor still rolls back. Storage hears of
    // the change only once it is committed.
    if (done) open_ = false, Storage::Changed();
    return done;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
  int rc_ = SQLITE_OK;
};

// Run at each opening, where IF NOT EXISTS leaves existing tables as they are; editing a column
// here therefore does not alter a database that already exists. Each entry holds one statement
// because prepare compiles only the first statement of a text.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id TEXT PRIMARY KEY,"
    " device_id TEXT NOT NULL UNIQUE,"
    " device_model TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " last_login INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS user_data ("
    " account_id TEXT NOT NULL REFERENCES accounts(id),"
    " key TEXT NOT NULL,"
    " value TEXT NOT NULL,"
    " updated_at INTEGER NOT NULL,"
    " PRIMARY KEY (account_id, key))",
    "CREATE TABLE IF NOT EXISTS title_data ("
    " key TEXT PRIMARY KEY,"
    " value TEXT NOT NULL,"
    " updated_at INTEGER NOT NULL)",
    // Title-data keys whose default was written once (or that operators cleared): never seeded again.
    "CREATE TABLE IF NOT EXISTS title_data_seeded ("
    " key TEXT PRIMARY KEY,"
    " seeded_at INTEGER NOT NULL)",
};

// A key that is already marked keeps its first time and counts as zero changed rows, which
// SeedTitleData uses to tell old keys from new ones.
constexpr const char* kMarkSeeded =
    "INSERT INTO title_data_seeded (key, seeded_at) VALUES (?1, ?2) ON CONFLICT (key) DO NOTHING";

}  // namespace

std::unique_ptr<CloudDatabase> CloudDatabase::Open(const std::string& path, std::string& error, int busyTimeoutMs) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // SQLite creates the file but not its folder. A bare file name has no parent and skips this
  // step.
  if (!parent.empty() && !MakeDirectories(parent.string())) {
    error = "cannot create the folder of " + path;
    return nullptr;
  }
  std::string loadError;
  // Has to succeed before the first use of Sqlite(), which dereferences the library without a
  // check.
  if (!LateLibrary<SqliteApi>(VELMORA_SQLITE_LIBRARY, &loadError)) {
    error = "cannot load SQLite: " + loadError;
    return nullptr;
  }
  sqlite3* db = nullptr;
  int rc =
      Sqlite().open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. It carries the message and must
    // still be closed; without one, the text comes from the code alone, and closing null does
    // nothing.
    error = "cannot open " + path + ": " + (db ? Sqlite().errmsg(db) : Sqlite().errstr(rc));
    Sqlite().close(db);
    return nullptr;
  }
  Sqlite().busy_timeout(db, busyTimeoutMs);
  // Closing leaves the write-ahead log for the next opening to fold in, rather than copy it into
  // the file and flush the file there and then: a game that quits does not wait for the disk, and
  // what synchronous = NORMAL (below) keeps after a crash stays the same.
  Sqlite().db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  // Codes now carry details in their upper bits, so comparisons with basic codes have to mask them
  // with 0xFF.
  Sqlite().extended_result_codes(db, 1);
  // From here on the object owns the handle, and the error returns below close it through the
  // destructor.
  std::unique_ptr<CloudDatabase> out(new CloudDatabase(db));
  // The write-ahead log lets the operator tool read while the game writes; a crash loses at most
  // the last transaction, never the file.
  for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
    // foreign_keys holds per connection and is off by default in SQLite, so it has to be switched
    // on at each opening for the account reference in user_data to be enforced.
    if (auto r = out->Exec(pragma); !r) {
      error = path + ": " + r.error.errorMessage;
      return nullptr;
    }
  }
  for (const char* sql : kSchema) {
    if (auto r = out->Exec(sql); !r) {
      error = path + ": " + r.error.errorMessage;
      return nullptr;
    }
  }
  return out;
}

// Statements live only inside the methods, so none is left to keep the connection from closing.
CloudDatabase::~CloudDatabase() { Sqlite().close(db_); }

CloudError CloudDatabase::LastError(const std::string& what) const {
  // The low byte is the basic code: SQLITE_IOERR_WRITE is 778, and 778 & 0xFF is 10, SQLITE_IOERR.
  int code = Sqlite().errcode(db_) & 0xFF;
  // Trouble with locks, the disk or access to the file is reported as the service being
  // unavailable; the rest, such as a broken constraint or faulty SQL, counts as internal.
  ErrorCode c = code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CANTOPEN || code == SQLITE_IOERR ||
                        code == SQLITE_READONLY || code == SQLITE_FULL
                    ? ErrorCode::ServiceUnavailable
                    : ErrorCode::Internal;
  return {c, what + ": " + Sqlite().errmsg(db_), {}};
}

Outcome<Done> CloudDatabase::Exec(const char* sql) {
  Statement s(db_, sql);
  s.Step();
  if (s.rc() != SQLITE_DONE && s.rc() != SQLITE_ROW) {
    CloudError e = LastError("database");
    return Outcome<Done>::Err(e.code, e.errorMessage);
  }
  return Outcome<Done>::Ok({});
}

// Finds the account of a device, or creates it when asked, and returns its id. The lookup and the
// insert share one write transaction, so two processes logging in with the same new device cannot
// both find it absent and both insert it.
Outcome<LoginResult> CloudDatabase::Login(const std::string& deviceId, const std::string& deviceModel, bool create) {
  using R = Outcome<LoginResult>;
  if (deviceId.empty() || deviceId.size() > kMaxKeyBytes) return R::Err(ErrorCode::InvalidRequest, "invalid device id");
  if (deviceModel.size() > kMaxKeyBytes) return R::Err(ErrorCode::InvalidRequest, "invalid device model");
  auto fail = [this](const char* what) {
    CloudError e = LastError(what);
    return R::Err(e.code, e.errorMessage);
  };
  Transaction tx(db_);
  if (!tx.open()) return fail("login");
  LoginResult result;
  Statement find(db_, "SELECT id FROM accounts WHERE device_id = ?1");
  find.Bind(1, deviceId);
  if (find.Step()) {
    result.PlayFabId = find.Text(0);
    Statement touch(db_, "UPDATE accounts SET device_model = ?1, last_login = ?2 WHERE id = ?3");
    // Each login refreshes the model and the time, so a known device writes to the database as
    // well.
    touch.Bind(1, deviceModel).Bind(2, NowSeconds()).Bind(3, result.PlayFabId);
    if (!touch.Run()) return fail("login");
  } else if (find.rc() != SQLITE_DONE) {
    // Separates a failed lookup from an absent account; without this test an error would lead on
    // to creating an account.
    return fail("login");
  } else if (!create) {
    return R::Err(ErrorCode::AccountNotFound, "no account for this device");
  } else {
    // ?4 is used twice, so a new account's creation and last login carry the same second.
    Statement insert(db_,
                     "INSERT INTO accounts (id, device_id, device_model, created_at, last_login) "
                     "VALUES (?1, ?2, ?3, ?4, ?4)");
    bool inserted = false;
    // Tries up to four fresh ids. The lookup above found no row for this device and the write lock
    // keeps others out, so a uniqueness conflict here comes from the id. SQLite undoes just the
    // failed insert and leaves the transaction usable for the next attempt.
    for (int attempt = 0; attempt < 4 && !inserted; ++attempt) {
      insert.Reset();
      result.PlayFabId = NewAccountId();
      insert.Bind(1, result.PlayFabId).Bind(2, deviceId).Bind(3, deviceModel).Bind(4, NowSeconds());
      inserted = insert.Run();
      // Masked because a duplicate primary key arrives as the extended code 1555, and 1555 & 0xFF
      // is 19, SQLITE_CONSTRAINT.
      if (!inserted && (insert.rc() & 0xFF) != SQLITE_CONSTRAINT) return fail("login");
    }
    if (!inserted) return fail("login");
    result.NewlyCreated = true;
  }
  // The id is handed out only after the commit, so a caller never holds an account that was rolled
  // back.
  if (!tx.Commit()) return fail("login");
  return R::Ok(result);
}

// Writes the records all together or not at all. The writer decides which check applies, and the
// check comes before the transaction so that a refused request never takes the write lock.
Outcome<Done> CloudDatabase::UpdateUserData(const std::string& accountId,
                                            const std::map<std::string, std::string>& data, Writer writer) {
  using R = Outcome<Done>;
  if (std::string why = writer == Writer::Client ? CheckClientUpdate(data) : CheckOperatorUpdate(data); !why.empty())
    return R::Err(ErrorCode::InvalidRequest, why);
  auto fail = [this] {
    CloudError e = LastError("user data update");
    return R::Err(e.code, e.errorMessage);
  };
  Transaction tx(db_);
  if (!tx.open()) return fail();
  Statement exists(db_, "SELECT 1 FROM accounts WHERE id = ?1");
  exists.Bind(1, accountId);
  // Asking first gives an unknown account its own error code; the foreign key would also stop the
  // insert, but LastError would report that as internal.
  if (!exists.Step()) {
    if (exists.rc() != SQLITE_DONE) return fail();
    return R::Err(ErrorCode::AccountNotFound, "no account " + accountId);
  }
  Statement upsert(
      db_,
      "INSERT INTO user_data (account_id, key, value, updated_at) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
  // Taken once, so the records of one update share the same time.
  int64_t now = NowSeconds();
  for (auto& [k, v] : data) {
    upsert.Reset();
    upsert.Bind(1, accountId).Bind(2, k).Bind(3, v).Bind(4, now);
    if (!upsert.Run()) return fail();
  }
  if (!tx.Commit()) return fail();
  return R::Ok({});
}

// Removes the keys in one transaction. Neither the account nor the keys are checked: a key without
// a record deletes no row and still counts as success.
Outcome<Done> CloudDatabase::DeleteUserData(const std::string& accountId, const std::vector<std::string>& keys) {
  using R = Outcome<Done>;
  auto fail = [this] {
    CloudError e = LastError("user data removal");
    return R::Err(e.code, e.errorMessage);
  };
  Transaction tx(db_);
  if (!tx.open()) return fail();
  Statement del(db_, "DELETE FROM user_data WHERE account_id = ?1 AND key = ?2");
  for (auto& k : keys) {
    del.Reset();
    del.Bind(1, accountId).Bind(2, k);
    if (!del.Run()) return fail();
  }
  if (!tx.Commit()) return fail();
  return R::Ok({});
}

// Returns the requested records, or the account's whole data when no keys are given; CheckKeys is
// therefore skipped for an empty list.
Outcome<std::map<std::string, std::string>> CloudDatabase::GetUserData(const std::string& accountId,
                                                                       const std::vector<std::string>& keys) {
  using R = Outcome<std::map<std::string, std::string>>;
  if (std::string why = keys.empty() ? std::string() : CheckKeys(keys); !why.empty())
    return R::Err(ErrorCode::InvalidRequest, why);
  std::map<std::string, std::string> out;
  auto fail = [this] {
    CloudError e = LastError("user data read");
    return R::Err(e.code, e.errorMessage);
  };
  Statement exists(db_, "SELECT 1 FROM accounts WHERE id = ?1");
  exists.Bind(1, accountId);
  if (!exists.Step()) {
    if (exists.rc() != SQLITE_DONE) return fail();
    return R::Err(ErrorCode::AccountNotFound, "no account " + accountId);
  }
  if (keys.empty()) {
    Statement all(db_, "SELECT key, value FROM user_data WHERE account_id = ?1 ORDER BY key");
    all.Bind(1, accountId);
    while (all.Step()) out[all.Text(0)] = all.Text(1);
    // The loop also ends on an error; without this test a partly read list would pass for the full
    // one.
    if (all.rc() != SQLITE_DONE) return fail();
    return R::Ok(std::move(out));
  }
  Statement one(db_, "SELECT value FROM user_data WHERE account_id = ?1 AND key = ?2");
  for (auto& k : keys) {
    one.Reset();
    one.Bind(1, accountId).Bind(2, k);
    // A key without a record gets no entry, while a record with empty text gets an entry holding
    // an empty string.
    if (one.Step())
      out[k] = one.Text(0);
    else if (one.rc() != SQLITE_DONE)
      return fail();
  }
  return R::Ok(std::move(out));
}

// Works like GetUserData, with an empty list meaning all keys, but title data belongs to no
// account and so no account is looked up.
Outcome<std::map<std::string, std::string>> CloudDatabase::GetTitleData(const std::vector<std::string>& keys) {
  using R = Outcome<std::map<std::string, std::string>>;
  if (std::string why = keys.empty() ? std::string() : CheckKeys(keys); !why.empty())
    return R::Err(ErrorCode::InvalidRequest, why);
  std::map<std::string, std::string> out;
  auto fail = [this] {
    CloudError e = LastError("title data read");
    return R::Err(e.code, e.errorMessage);
  };
  if (keys.empty()) {
    Statement all(db_, "SELECT key, value FROM title_data ORDER BY key");
    while (all.Step()) out[all.Text(0)] = all.Text(1);
    if (all.rc() != SQLITE_DONE) return fail();
    return R::Ok(std::move(out));
  }
  Statement one(db_, "SELECT value FROM title_data WHERE key = ?1");
  for (auto& k : keys) {
    one.Reset();
    one.Bind(1, k);
    if (one.Step())
      out[k] = one.Text(0);
    else if (one.rc() != SQLITE_DONE)
      return fail();
  }
  return R::Ok(std::move(out));
}

Outcome<Done> CloudDatabase::SetTitleData(const std::string& key, const std::string& value) {
  using R = Outcome<Done>;
  // Limits count bytes, not characters. The value may be empty, the key may not.
  if (key.empty() || key.size() > kMaxKeyBytes || value.size() > kMaxValueBytes)
    return R::Err(ErrorCode::InvalidRequest, "invalid key or value");
  // Sets the value whether or not the key exists; on a conflict, excluded names the row that was
  // to be inserted.
  Statement s(db_,
              "INSERT INTO title_data (key, value, updated_at) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
  s.Bind(1, key).Bind(2, value).Bind(3, NowSeconds());
  if (!s.Run()) {
    CloudError e = LastError("title data write");
    return R::Err(e.code, e.errorMessage);
  }
  return R::Ok({});
}

// Deletes the value and marks the key as seeded in one transaction. Without the mark, the next
// SeedTitleData would bring a cleared default back. The mark is written even when the key had no
// value.
Outcome<Done> CloudDatabase::DeleteTitleData(const std::string& key) {
  using R = Outcome<Done>;
  auto fail = [this] {
    CloudError e = LastError("title data removal");
    return R::Err(e.code, e.errorMessage);
  };
  Transaction tx(db_);
  if (!tx.open()) return fail();
  Statement del(db_, "DELETE FROM title_data WHERE key = ?1");
  del.Bind(1, key);
  if (!del.Run()) return fail();
  Statement mark(db_, kMarkSeeded);
  mark.Bind(1, key).Bind(2, NowSeconds());
  if (!mark.Run()) return fail();
  if (!tx.Commit()) return fail();
  return R::Ok({});
}

// Writes each default at most once in the life of the database and returns how many values it
// added. With defaults A and B, a new database gives 2. If A is then deleted, the next run gives 0
// and A stays gone; adding C to the defaults gives 1.
Outcome<int> CloudDatabase::SeedTitleData(const std::map<std::string, std::string>& defaults) {
  using R = Outcome<int>;
  // All defaults are checked before the transaction starts, so one invalid entry means that none
  // is written.
  for (auto& [k, v] : defaults)
    if (k.empty() || k.size() > kMaxKeyBytes || v.size() > kMaxValueBytes)
      return R::Err(ErrorCode::InvalidRequest, "invalid title data default");
  auto fail = [this] {
    CloudError e = LastError("title data seeding");
    return R::Err(e.code, e.errorMessage);
  };
  Transaction tx(db_);
  if (!tx.open()) return fail();
  Statement mark(db_, kMarkSeeded);
  Statement insert(db_,
                   "INSERT INTO title_data (key, value, updated_at) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (key) DO NOTHING");
  int written = 0;
  const int64_t now = NowSeconds();
  for (auto& [k, v] : defaults) {
    mark.Reset();
    mark.Bind(1, k).Bind(2, now);
    if (!mark.Run()) return fail();
    // Has to directly follow the mark's run, because changes() reports on the latest completed
    // write of the connection.
    if (Sqlite().changes(db_) == 0) continue;  // seeded or cleared before
    insert.Reset();
    insert.Bind(1, k).Bind(2, v).Bind(3, now);
    if (!insert.Run()) return fail();
    // Adds 0 when the key already had a value set by other means: that value is kept, and the key
    // is now marked.
    written += Sqlite().changes(db_);
  }
  if (!tx.Commit()) return fail();
  return R::Ok(written);
}

Outcome<std::vector<AccountRow>> CloudDatabase::ListAccounts() {
  using R = Outcome<std::vector<AccountRow>>;
  std::vector<AccountRow> out;
  // Times have a resolution of one second, so rowid settles the order of accounts created within
  // the same second.
  Statement s(db_,
              "SELECT id, device_id, device_model, created_at, last_login FROM accounts ORDER BY created_at, rowid");
  while (s.Step()) out.push_back({s.Text(0), s.Text(1), s.Text(2), s.Int(3), s.Int(4)});
  if (s.rc() != SQLITE_DONE) {
    CloudError e = LastError("account list");
    return R::Err(e.code, e.errorMessage);
  }
  return R::Ok(std::move(out));
}

Outcome<AccountRow> CloudDatabase::FindAccount(const std::string& idOrDevice) {
  using R = Outcome<AccountRow>;
  // Matches the text as an account id or a device id. The expression (id = ?1) is 1 or 0, so
  // sorting it downwards lets an id match win when another account has the same text as its device
  // id.
  Statement s(db_,
              "SELECT id, device_id, device_model, created_at, last_login FROM accounts "
              "WHERE id = ?1 OR device_id = ?1 ORDER BY (id = ?1) DESC LIMIT 1");
  s.Bind(1, idOrDevice);
  if (s.Step()) return R::Ok({s.Text(0), s.Text(1), s.Text(2), s.Int(3), s.Int(4)});
  // No row and no error falls through to AccountNotFound below.
  if (s.rc() != SQLITE_DONE) {
    CloudError e = LastError("account lookup");
    return R::Err(e.code, e.errorMessage);
  }
  return R::Err(ErrorCode::AccountNotFound, "no account " + idOrDevice);
}

}  // namespace engine::cloud
