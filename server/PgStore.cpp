/*
 * Keeps accounts, sessions, player data, title data and leaderboard scores in PostgreSQL. Most
 * public methods check their input first and then hand a body to Run, which leases a pooled
 * connection, opens a transaction, commits if the body's outcome is ok and turns exceptions into
 * error codes. The pool opens connections on demand up to poolSize and shares them between threads
 * under mutex_. Requests from players carry a ticket hash that is resolved to an account in the
 * same transaction as the work itself, while the other methods take an account id or a key
 * directly.
 */
#include "server/PgStore.h"

#include <pqxx/pqxx>
#include <regex>

#include "engine/core/Log.h"
#include "server/Migrations.h"
#include "server/Tickets.h"

namespace server {

using engine::cloud::AccountRow;
using engine::cloud::ErrorCode;
using engine::cloud::LeaderboardEntry;
using engine::cloud::LeaderboardPage;
using engine::cloud::LoginRequest;
using engine::cloud::ScoreSubmission;
using engine::cloud::SubmitResult;
using engine::cloud::Writer;
using TextMap = std::map<std::string, std::string>;

namespace {

// The methods below call a statement by this name and bind its parameters by position, so a
// renamed statement or a reordered parameter has to change at its callers too.
struct StatementText {
  const char* name;
  const char* sql;
};

// Every statement the store runs.
const StatementText kStatements[] = {
    {"find_device", "SELECT id FROM accounts WHERE device_id = $1"},
    {"touch_account", "UPDATE accounts SET device_model = $2, last_login = now() WHERE id = $1"},
    {"insert_account",
     "INSERT INTO accounts (id, device_id, device_model, display_name) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT DO NOTHING RETURNING id"},
    {"account_exists", "SELECT 1 FROM accounts WHERE id = $1"},
    {"insert_session",
     "INSERT INTO sessions (ticket_hash, account_id, expires_at) "
     "VALUES ($1, $2, now() + $3::bigint * interval '1 second')"},
    {"prune_sessions",
     "DELETE FROM sessions WHERE account_id = $1 AND (expires_at <= now() OR ticket_hash IN "
     "(SELECT ticket_hash FROM sessions WHERE account_id = $1 ORDER BY created_at DESC OFFSET $2))"},
    {"session_account", "SELECT account_id FROM sessions WHERE ticket_hash = $1 AND expires_at > now()"},
    {"upsert_user",
     "INSERT INTO user_data (account_id, key, value, updated_at) "
     "SELECT $1, t.k, t.v, now() FROM unnest($2::text[], $3::text[]) AS t (k, v) "
     "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"},
    {"get_user", "SELECT key, value FROM user_data WHERE account_id = $1 AND key = ANY ($2::text[])"},
    // The players' frequent requests, each one statement that also checks the session: no
    // session, no rows written; a session without records, one row of NULLs.
    {"session_upsert_user",
     "INSERT INTO user_data (account_id, key, value, updated_at) "
     "SELECT s.account_id, t.k, t.v, now() FROM sessions s, unnest($2::text[], $3::text[]) AS t (k, v) "
     "WHERE s.ticket_hash = $1 AND s.expires_at > now() "
     "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"},
    {"session_get_user",
     "SELECT u.key, u.value FROM sessions s LEFT JOIN user_data u "
     "ON u.account_id = s.account_id AND u.key = ANY ($2::text[]) "
     "WHERE s.ticket_hash = $1 AND s.expires_at > now()"},
    {"session_get_title",
     "SELECT t.key, t.value FROM sessions s LEFT JOIN title_data t ON t.key = ANY ($2::text[]) "
     "WHERE s.ticket_hash = $1 AND s.expires_at > now()"},
    {"all_user", "SELECT key, value FROM user_data WHERE account_id = $1 ORDER BY key"},
    {"delete_user", "DELETE FROM user_data WHERE account_id = $1 AND key = ANY ($2::text[])"},
    {"get_title", "SELECT key, value FROM title_data WHERE key = ANY ($1::text[])"},
    {"all_title", "SELECT key, value FROM title_data ORDER BY key"},
    {"set_title",
     "INSERT INTO title_data (key, value, updated_at) VALUES ($1, $2, now()) "
     "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"},
    {"delete_title", "DELETE FROM title_data WHERE key = $1"},
    {"mark_seeded", "INSERT INTO title_data_seeded (key) VALUES ($1) ON CONFLICT DO NOTHING RETURNING key"},
    {"seed_title", "INSERT INTO title_data (key, value) VALUES ($1, $2) ON CONFLICT DO NOTHING RETURNING key"},
    {"sweep_sessions",
     "DELETE FROM sessions WHERE ticket_hash IN "
     "(SELECT ticket_hash FROM sessions WHERE expires_at <= now() LIMIT 500)"},
    {"list_accounts",
     "SELECT id, device_id, device_model, CAST(extract(epoch FROM created_at) AS bigint), "
     "CAST(extract(epoch FROM last_login) AS bigint) FROM accounts ORDER BY created_at, id"},
    {"find_account",
     "SELECT id, device_id, device_model, CAST(extract(epoch FROM created_at) AS bigint), "
     "CAST(extract(epoch FROM last_login) AS bigint) FROM accounts WHERE id = $1 OR device_id = $1 "
     "ORDER BY (id = $1) DESC LIMIT 1"},
    {"set_display_name", "UPDATE accounts SET display_name = $2 WHERE id = $1"},
    {"first_score",
     "INSERT INTO scores (board, account_id, score, achieved_at) VALUES ($1, $2, $3, now()) "
     "ON CONFLICT DO NOTHING RETURNING score"},
    {"better_score", "UPDATE scores SET score = $3, achieved_at = now() WHERE board = $1 AND account_id = $2"},
    {"own_score", "SELECT score FROM scores WHERE board = $1 AND account_id = $2"},
    {"own_score_locked", "SELECT score FROM scores WHERE board = $1 AND account_id = $2 FOR UPDATE"},
    {"bucket_add",
     "INSERT INTO score_buckets (board, bucket, players) VALUES ($1, $2, 1) "
     "ON CONFLICT (board, bucket) DO UPDATE SET players = score_buckets.players + 1"},
    {"bucket_remove", "UPDATE score_buckets SET players = players - 1 WHERE board = $1 AND bucket = $2"},
    // 1 + the players of the bands above the score's + the better scores inside its band.
    {"rank_of",
     "SELECT 1 + (SELECT coalesce(sum(players), 0) FROM score_buckets WHERE board = $1 AND bucket > $3) "
     "+ (SELECT count(*) FROM scores WHERE board = $1 AND score > $2 AND score < $4)"},
    {"top_scores",
     "SELECT a.display_name, s.score FROM scores s JOIN accounts a ON a.id = s.account_id WHERE s.board = $1 "
     "ORDER BY s.score DESC, s.achieved_at, s.account_id LIMIT $2"},
};

// A list of texts as a PostgreSQL array literal, passed as one bound parameter.
std::string ArrayLiteral(const std::vector<std::string>& items) {
  // Each item is quoted, so commas, braces, empty texts and the word NULL stay plain data, and
  // only quotes and backslashes need escaping. The items a"b and c,d become {"a\"b","c,d"}. An
  // empty list gives {}, which matches nothing in = ANY.
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back('"');
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  out.push_back('}');
  return out;
}

// KeysOf and ValuesOf walk the same sorted map, so item i of one belongs to item i of the other.
// The upserts rely on this, as unnest pairs the two arrays by position.
std::vector<std::string> KeysOf(const TextMap& data) {
  std::vector<std::string> keys;
  for (auto& [k, v] : data) keys.push_back(k);
  return keys;
}

std::vector<std::string> ValuesOf(const TextMap& data) {
  std::vector<std::string> values;
  for (auto& [k, v] : data) values.push_back(v);
  return values;
}

TextMap Rows(const pqxx::result& r) {
  TextMap out;
  // A NULL key is the row a left join returns for a live session with no matching record. Skipping
  // it turns that case into an empty map.
  for (const auto& row : r)
    if (!row[0].is_null()) out[row[0].as<std::string>()] = row[1].as<std::string>();
  return out;
}

// The column order has to match the select lists of list_accounts and find_account; the last two
// columns are seconds since the epoch.
AccountRow Account(const pqxx::row& row) {
  return {row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<int64_t>(),
          row[4].as<int64_t>()};
}

// The account of a live session, or empty.
std::string SessionAccount(pqxx::dbtransaction& w, const std::string& ticketHash) {
  pqxx::result r = w.exec_prepared("session_account", ticketHash);
  return r.empty() ? std::string() : r[0][0].as<std::string>();
}

// The band of 1,000 points a score falls in (as the migration computes it: floor(score / 1000)).
constexpr int64_t kBandPoints = 1000;
// Rounds down for negative scores too, where plain division would round towards zero and put -1 in
// band 0. 2500 gives 2, -1 and -1000 give -1, and -1001 gives -2. Adding 1 before the negation
// keeps the smallest int64_t from overflowing.
int64_t BandOf(int64_t score) { return score >= 0 ? score / kBandPoints : -((-(score + 1)) / kBandPoints) - 1; }
// The lowest score above the band (saturating at the largest score).
int64_t BandEnd(int64_t band) { return band >= INT64_MAX / kBandPoints ? INT64_MAX : (band + 1) * kBandPoints; }

// The rank of a score on a board: 1 + the number of better scores.
int64_t RankOf(pqxx::dbtransaction& w, const std::string& board, int64_t score) {
  // For 2500 the band is 2 and its end 3000: the query adds the player counts of bands 3 and up to
  // the number of scores from 2501 to 2999, plus 1. Only one band's rows are counted singly. Equal
  // scores are not counted, so ties get the same rank.
  int64_t band = BandOf(score);
  return w.exec_prepared1("rank_of", board, score, band, BandEnd(band))[0].as<int64_t>();
}

// One answer serves both an unknown and an expired ticket, since the session statements return no
// row for either.
template <class T>
Outcome<T> NotLoggedIn() {
  return Outcome<T>::Err(ErrorCode::NotLoggedIn, "the session ticket is unknown or expired; log in again");
}

// SQL states that mean the connection is gone or going: connection exceptions (08), the server
// shutting down or restarting (57P01..57P03).
bool ConnectionLost(const pqxx::sql_error& e) {
  // rfind with position 0 can match only at the start, so this tests for the class prefix: "08006"
  // matches, "42P08" does not.
  const std::string& state = e.sqlstate();
  return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

}  // namespace

std::string RedactUrl(const std::string& url) {
  static const std::regex userPass(R"(^([a-z]+://[^:/@]*:)[^@]*@)");
  static const std::regex keyword(R"(password\s*=\s*('[^']*'|\S+))");
  std::string out = std::regex_replace(url, userPass, "$1***@");
  return std::regex_replace(out, keyword, "password=***");
}

PgStore::PgStore(StoreOptions options) : options_(std::move(options)) {
  // With no places at all, Acquire could never open a connection and each call would wait until
  // its deadline.
  if (options_.poolSize < 1) options_.poolSize = 1;
}

PgStore::~PgStore() = default;

void PgStore::ReportReachable(bool reachable, const std::string& why) {
  int now = reachable ? 1 : 0;
  // exchange returns the previous state, so only the thread that changes it writes a line. A long
  // outage with many failed attempts is therefore logged once, not once per attempt.
  if (reachable_.exchange(now) == now) return;
  if (reachable)
    engine::Log::Info("database: connected to " + RedactUrl(options_.url));
  else
    engine::Log::Error("database: " + RedactUrl(options_.url) + " is unreachable: " + why);
}

// Opens one connection and gives it the whole statement table, so that a connection from the pool
// can run whatever a body asks for. Returns null with the reason on failure. It does not touch
// open_; counting the place is left to the caller.
std::unique_ptr<pqxx::connection> PgStore::Connect(std::string& error) {
  try {
    auto conn = std::make_unique<pqxx::connection>(options_.url);
    for (const StatementText& s : kStatements) conn->prepare(s.name, s.sql);
    ReportReachable(true, {});
    return conn;
  } catch (const std::exception& e) {
    error = e.what();
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    ReportReachable(false, error);
    return nullptr;
  }
}

// Hands out an idle connection, opens a new one while there is room, or waits until the deadline.
// open_ counts places, not just idle connections: those leased out and those still being opened
// are included, and it must not exceed poolSize.
bool PgStore::Acquire(std::unique_ptr<pqxx::connection>& out, std::string& error) {
  std::unique_lock lock(mutex_);
  auto deadline = std::chrono::steady_clock::now() + options_.acquireTimeout;
  while (idle_.empty() && open_ >= options_.poolSize) {
    // The state is tested again after a timeout, so a connection released at the last moment is
    // still used. After a normal wake the loop tests it too, because another thread may have taken
    // the freed place first.
    if (freed_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() && open_ >= options_.poolSize) {
      error = "every database connection is busy";
      return false;
    }
  }
  if (!idle_.empty()) {
    out = std::move(idle_.back());
    idle_.pop_back();
    return true;
  }
  // The place is reserved before the lock is let go. Connecting can be slow and must not hold up
  // Release or other callers, yet they must already see the place as taken or the pool could grow
  // past its size.
  ++open_;
  lock.unlock();
  out = Connect(error);
  if (out) return true;
  lock.lock();
  // The failed attempt gives its place back and wakes one waiter, which may then try to connect
  // itself.
  --open_;
  freed_.notify_one();
  return false;
}

void PgStore::Release(std::unique_ptr<pqxx::connection> conn) {
  std::lock_guard lock(mutex_);
  // A null connection is one the lease dropped. It and a closed one free their place instead of
  // going back to the idle list, and the next caller opens a fresh connection. A waiter can
  // proceed in either case, hence the notify after both branches.
  if (conn && conn->is_open())
    idle_.push_back(std::move(conn));
  else
    --open_;
  freed_.notify_one();
}

// Counts the places in use, including idle connections and ones still being opened.
size_t PgStore::openConnections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// A connection taken from the pool, given back (or dropped when broken) at the end.
class PgStore::Lease {
 public:
  explicit Lease(PgStore& store) : store_(store) {}
  ~Lease() {
    // When Take failed no place was reserved, and a Release here would lower open_ once too often.
    if (taken_) store_.Release(std::move(conn_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  bool Take(std::string& error) { return taken_ = store_.Acquire(conn_, error); }
  pqxx::connection& operator*() { return *conn_; }
  // Closes the connection but leaves taken_ set, so the destructor still calls Release, which sees
  // null and frees the place.
  void Drop() { conn_.reset(); }

 private:
  PgStore& store_;
  std::unique_ptr<pqxx::connection> conn_;
  /// Whether the lease holds one of the pool's places (given back, or freed when dropped).
  bool taken_ = false;
};

// Runs `body` in a transaction of type Tx on a leased connection, at most twice. A retry calls the
// body again from the start, so a body should build its result in locals and keep no state from
// the first call.
template <class T, class Tx, class F>
Outcome<T> PgStore::Run(const char* what, F&& body) {
  using R = Outcome<T>;
  for (int attempt = 0;; ++attempt) {
    // Declared inside the loop so that a failed attempt gives up its place before the next one
    // asks for one. Holding it across attempts would make a pool of one wait for itself.
    Lease lease(*this);
    std::string error;
    if (!lease.Take(error)) return R::Err(ErrorCode::ServiceUnavailable, std::string(what) + ": " + error);
    // Set just before the commit. Until then a pqxx::work that loses its connection has surely
    // changed nothing and can be repeated; from then on the result may be unknown.
    bool committing = false;
    try {
      // The transaction lives inside the try block, so it has already ended when a handler below
      // drops the connection it ran on.
      Tx w(*lease);
      R r = body(w);
      if (r.ok()) {
        committing = true;
        w.commit();
      }
      // An outcome that is not ok gets here without a commit, and the destructor of a pqxx::work
      // then rolls back what the body wrote. Bodies can therefore return an error after partial
      // writes.
      return r;
    } catch (const pqxx::in_doubt_error& e) {
      // The commit may or may not have taken effect, so the work is not repeated and the caller is
      // told that the service is unavailable.
      lease.Drop();
      return R::Err(ErrorCode::ServiceUnavailable, std::string(what) + ": the database went away while committing");
    } catch (const pqxx::broken_connection& e) {
      // On a first attempt that had not reached the commit, control leaves the handler and the
      // loop tries again with another lease. This covers a pooled connection that went stale, for
      // example over a database restart.
      lease.Drop();
      if (committing || attempt > 0)
        return R::Err(ErrorCode::ServiceUnavailable, std::string(what) + ": the database connection broke");
    } catch (const pqxx::sql_error& e) {
      // An ordinary SQL error leaves the connection usable, so it goes back to the pool. The
      // database's own text goes to the log, and the caller gets only the name of the operation.
      if (!ConnectionLost(e)) {
        engine::Log::Error(std::string("database: ") + what + ": " + e.what());
        return R::Err(ErrorCode::Internal, std::string(what) + " failed in the database");
      }
      lease.Drop();
      if (committing || attempt > 0)
        return R::Err(ErrorCode::ServiceUnavailable, std::string(what) + ": the database is restarting");
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("database: ") + what + ": " + e.what());
      // After an exception of another kind the state of the connection is not known, so it is not
      // reused.
      lease.Drop();
      return R::Err(ErrorCode::Internal, std::string(what) + " failed in the database");
    }
  }
}

// Uses a connection of its own, outside the pool and its count. Run is not used because
// ApplyMigrations opens and commits one transaction per step.
bool PgStore::Migrate(std::string& error) {
  auto conn = Connect(error);
  if (!conn) return false;
  return ApplyMigrations(*conn, error);
}

// Goes through the pool like other requests, so it also fails when no connection comes free in
// time.
Outcome<Done> PgStore::Ping() {
  return Run<Done>("ping", [](pqxx::work& w) {
    w.exec("SELECT 1");
    return Outcome<Done>::Ok({});
  });
}

// Finds or creates the device's account and opens a session for it in one transaction, so an error
// on the way leaves neither a new account nor a session behind.
Outcome<Session> PgStore::Login(const LoginRequest& request) {
  using R = Outcome<Session>;
  return Run<Session>("login", [&](pqxx::work& w) -> R {
    Session s;
    pqxx::result found = w.exec_prepared("find_device", request.AndroidDeviceId);
    if (!found.empty()) {
      s.result.PlayFabId = found[0][0].as<std::string>();
    } else if (!request.CreateAccount) {
      return R::Err(ErrorCode::AccountNotFound, "no account for this device");
    } else {
      // insert_account returns no row on a conflict of either the id or the device. The lookup
      // after it tells the two apart: if the device is found, its account is used; if not, the
      // next round draws a new id. After four rounds without an account the login fails.
      for (int attempt = 0; attempt < 4 && s.result.PlayFabId.empty(); ++attempt) {
        std::string id = engine::cloud::NewAccountId();
        pqxx::result made = w.exec_prepared("insert_account", id, request.AndroidDeviceId, request.AndroidDevice,
                                            "Player " + id.substr(0, 6));
        if (!made.empty()) {
          s.result.PlayFabId = id;
          s.result.NewlyCreated = true;
          break;
        }
        // Either another login made this device's account meanwhile, or the id was taken.
        found = w.exec_prepared("find_device", request.AndroidDeviceId);
        if (!found.empty()) s.result.PlayFabId = found[0][0].as<std::string>();
      }
      if (s.result.PlayFabId.empty()) return R::Err(ErrorCode::Internal, "no free account id");
    }
    if (!s.result.NewlyCreated) w.exec_prepared0("touch_account", s.result.PlayFabId, request.AndroidDevice);
    s.ticket = NewTicket();
    // Returning an error here also rolls back an account inserted above.
    if (s.ticket.empty()) return R::Err(ErrorCode::Internal, "the random source failed");
    // The database gets only the hash; the ticket itself leaves through the returned Session. The
    // lifetime is bound as a number of seconds and added to the database's clock, which is also
    // the clock that later checks expiry.
    w.exec_prepared0("insert_session", HashTicket(s.ticket), s.result.PlayFabId,
                     static_cast<int64_t>(options_.sessionLifetime.count()));
    // Runs after the insert so that the new session counts towards the limit. With a limit of 5,
    // OFFSET 5 spares the five newest sessions and the rest go, along with expired ones.
    w.exec_prepared0("prune_sessions", s.result.PlayFabId, options_.sessionsPerAccount);
    // Now and then, expired sessions of accounts that never came back go too.
    if (logins_.fetch_add(1) % 64 == 0) w.exec_prepared0("sweep_sessions");
    return R::Ok(std::move(s));
  });
}

// The frequent requests are single statements outside an explicit transaction (each is its own
// transaction): one round trip instead of four. Each may be sent twice when the connection
// breaks, which they allow: a read reads again, and the upsert writes the same values again.
Outcome<Done> PgStore::UpdatePlayerData(const std::string& ticketHash, const TextMap& data) {
  using R = Outcome<Done>;
  std::string why = engine::cloud::CheckClientUpdate(data);
  // PostgreSQL text cannot hold a NUL character, so such data is refused here with a clear reason
  // instead of failing in the database.
  if (why.empty()) why = engine::cloud::CheckNoNul(data);
  if (!why.empty()) return R::Err(ErrorCode::InvalidRequest, why);
  return Run<Done, pqxx::nontransaction>("user data update", [&](pqxx::nontransaction& w) -> R {
    pqxx::result r =
        w.exec_prepared("session_upsert_user", ticketHash, ArrayLiteral(KeysOf(data)), ArrayLiteral(ValuesOf(data)));
    // The insert selects from the live session, so without one it writes nothing, and zero rows is
    // read as not logged in. An empty `data` would give zero rows as well, since unnest would have
    // nothing to return.
    if (r.affected_rows() == 0) return NotLoggedIn<Done>();
    return R::Ok({});
  });
}

// Shared by the two reads that check the session in the same statement. A statement passed here
// must take the ticket hash and the key array, in that order, and return key and value.
Outcome<TextMap> PgStore::SessionRead(const char* what, const char* statement, const std::string& ticketHash,
                                      const std::vector<std::string>& keys) {
  using R = Outcome<TextMap>;
  if (std::string why = engine::cloud::CheckKeys(keys); !why.empty()) return R::Err(ErrorCode::InvalidRequest, why);
  return Run<TextMap, pqxx::nontransaction>(what, [&](pqxx::nontransaction& w) -> R {
    pqxx::result r = w.exec_prepared(statement, ticketHash, ArrayLiteral(keys));
    // The left join gives a live session at least one row, so an empty result can only mean that
    // there is no session. Keys without a record are simply absent from the map.
    if (r.empty()) return NotLoggedIn<TextMap>();
    return R::Ok(Rows(r));
  });
}

Outcome<TextMap> PgStore::PlayerData(const std::string& ticketHash, const std::vector<std::string>& keys) {
  return SessionRead("user data read", "session_get_user", ticketHash, keys);
}

Outcome<TextMap> PgStore::TitleDataFor(const std::string& ticketHash, const std::vector<std::string>& keys) {
  return SessionRead("title data read", "session_get_title", ticketHash, keys);
}

// Records a score if it beats the account's best and returns the best with its rank. score_buckets
// must hold, for each band, the number of rows of `scores` in it, as ranks are computed from it;
// that is why both tables change in one transaction.
Outcome<SubmitResult> PgStore::SubmitScore(const std::string& ticketHash, const ScoreSubmission& submission) {
  using R = Outcome<SubmitResult>;
  return Run<SubmitResult>("score submission", [&](pqxx::work& w) -> R {
    std::string account = SessionAccount(w, ticketHash);
    if (account.empty()) return NotLoggedIn<SubmitResult>();
    // The name is updated even when the score turns out not to be a new best; an empty name leaves
    // the stored one alone.
    if (!submission.displayName.empty()) w.exec_prepared0("set_display_name", account, submission.displayName);
    SubmitResult r{0, submission.score};
    int64_t to = BandOf(submission.score);
    // A returned row means that this is the account's first score on the board, so its band gains
    // a player and r.best already holds the right value.
    if (!w.exec_prepared("first_score", submission.board, account, submission.score).empty()) {
      w.exec_prepared0("bucket_add", submission.board, to);
    } else {
      // The account's score row exists (a concurrent first submission has been waited for).
      r.best = w.exec_prepared1("own_score_locked", submission.board, account)[0].as<int64_t>();
      // The row lock taken above lasts until the transaction ends, so a parallel submission for
      // the same account cannot change the best between this test and the update. An equal score
      // is not an improvement and keeps the earlier achieved_at, which decides the order among
      // ties.
      if (submission.score > r.best) {
        int64_t from = BandOf(r.best);
        w.exec_prepared0("better_score", submission.board, account, submission.score);
        // Bands are locked highest first by every submission, so that two never wait for each other.
        if (to != from) {
          // A rise always moves to a higher band, so adding first follows the lock order. Going
          // from 2500 to 4100 adds a player to band 4 and then takes one from band 2; going from
          // 2500 to 2700 changes no count.
          w.exec_prepared0("bucket_add", submission.board, to);
          w.exec_prepared0("bucket_remove", submission.board, from);
        }
        r.best = submission.score;
      }
    }
    // Ranks the account's best, not the score just sent. The query sees this transaction's own
    // writes, and the account's own row is not counted because only higher scores are.
    r.rank = RankOf(w, submission.board, r.best);
    return R::Ok(r);
  });
}

Outcome<LeaderboardPage> PgStore::Leaderboard(const std::string& ticketHash, const std::string& board, int64_t count) {
  using R = Outcome<LeaderboardPage>;
  return Run<LeaderboardPage>("leaderboard read", [&](pqxx::work& w) -> R {
    std::string account = SessionAccount(w, ticketHash);
    if (account.empty()) return NotLoggedIn<LeaderboardPage>();
    LeaderboardPage page;
    pqxx::result top = w.exec_prepared("top_scores", board, count);
    for (pqxx::result::size_type i = 0; i < top.size(); ++i) {
      // The rank starts as the position in the list and is replaced on a tie: scores 900, 800,
      // 800, 700 get ranks 1, 2, 2, 4. This agrees with RankOf, which counts the better scores.
      LeaderboardEntry e{static_cast<int64_t>(i) + 1, top[i][0].as<std::string>(), top[i][1].as<int64_t>()};
      // Equal scores share the rank of the first of them.
      if (i > 0 && e.score == page.entries.back().score) e.rank = page.entries.back().rank;
      page.entries.push_back(std::move(e));
    }
    // Looked up apart from the top list, so a player below the cut still gets a rank. Without a
    // score on this board page.own is left as it was made.
    pqxx::result own = w.exec_prepared("own_score", board, account);
    if (!own.empty()) {
      LeaderboardEntry mine;
      mine.score = own[0][0].as<int64_t>();
      mine.rank = RankOf(w, board, mine.score);
      page.own = std::move(mine);
    }
    return R::Ok(std::move(page));
  });
}

// Writes by account id, without a session; `writer` decides which set of rules the data has to
// pass.
Outcome<Done> PgStore::UpdateUserData(const std::string& accountId, const TextMap& data, Writer writer) {
  using R = Outcome<Done>;
  std::string why =
      writer == Writer::Client ? engine::cloud::CheckClientUpdate(data) : engine::cloud::CheckOperatorUpdate(data);
  if (why.empty()) why = engine::cloud::CheckNoNul(data);
  if (!why.empty()) return R::Err(ErrorCode::InvalidRequest, why);
  return Run<Done>("user data update", [&](pqxx::work& w) -> R {
    // Checked first so that a missing account gets its own error code; upsert_user does not look
    // for the account itself.
    if (w.exec_prepared("account_exists", accountId).empty())
      return R::Err(ErrorCode::AccountNotFound, "no account " + accountId);
    w.exec_prepared0("upsert_user", accountId, ArrayLiteral(KeysOf(data)), ArrayLiteral(ValuesOf(data)));
    return R::Ok({});
  });
}

// Keys or accounts that do not exist are no error, as the DELETE just matches nothing. An empty
// key list removes nothing, whereas in GetUserData it selects everything.
Outcome<Done> PgStore::DeleteUserData(const std::string& accountId, const std::vector<std::string>& keys) {
  return Run<Done>("user data removal", [&](pqxx::work& w) {
    w.exec_prepared0("delete_user", accountId, ArrayLiteral(keys));
    return Outcome<Done>::Ok({});
  });
}

Outcome<TextMap> PgStore::GetUserData(const std::string& accountId, const std::vector<std::string>& keys) {
  using R = Outcome<TextMap>;
  return Run<TextMap>("user data read", [&](pqxx::work& w) -> R {
    if (w.exec_prepared("account_exists", accountId).empty())
      return R::Err(ErrorCode::AccountNotFound, "no account " + accountId);
    // No keys means the whole set; otherwise keys without a record are left out of the map.
    return R::Ok(Rows(keys.empty() ? w.exec_prepared("all_user", accountId)
                                   : w.exec_prepared("get_user", accountId, ArrayLiteral(keys))));
  });
}

Outcome<TextMap> PgStore::GetTitleData(const std::vector<std::string>& keys) {
  return Run<TextMap>("title data read", [&](pqxx::work& w) {
    return Outcome<TextMap>::Ok(
        Rows(keys.empty() ? w.exec_prepared("all_title") : w.exec_prepared("get_title", ArrayLiteral(keys))));
  });
}

Outcome<Done> PgStore::SetTitleData(const std::string& key, const std::string& value) {
  using R = Outcome<Done>;
  std::string why = engine::cloud::CheckOperatorUpdate({{key, value}});
  if (why.empty()) why = engine::cloud::CheckNoNul({{key, value}});
  if (!why.empty()) return R::Err(ErrorCode::InvalidRequest, why);
  return Run<Done>("title data write", [&](pqxx::work& w) {
    // The seeding record is not touched. A later SeedTitleData finds the key present and leaves
    // this value in place.
    w.exec_prepared0("set_title", key, value);
    return R::Ok({});
  });
}

Outcome<Done> PgStore::DeleteTitleData(const std::string& key) {
  return Run<Done>("title data removal", [&](pqxx::work& w) {
    w.exec_prepared0("delete_title", key);
    // A cleared key stays cleared: the defaults do not bring it back.
    w.exec_prepared("mark_seeded", key);
    return Outcome<Done>::Ok({});
  });
}

Outcome<int> PgStore::SeedTitleData(const TextMap& defaults) {
  using R = Outcome<int>;
  // An empty set of defaults skips the operator check and ends as a success with 0 written.
  std::string why = defaults.empty() ? std::string() : engine::cloud::CheckOperatorUpdate(defaults);
  if (why.empty()) why = engine::cloud::CheckNoNul(defaults);
  if (!why.empty()) return R::Err(ErrorCode::InvalidRequest, why);
  return Run<int>("title data seeding", [&](pqxx::work& w) {
    int written = 0;
    // The order matters: mark_seeded returns a row only the first time a key is seen, and only
    // then is the default tried, which in turn yields to an existing value. Of three defaults, one
    // seeded before and one already set by SetTitleData, only the third is written and counted;
    // the second is marked all the same.
    for (auto& [k, v] : defaults)
      if (!w.exec_prepared("mark_seeded", k).empty() && !w.exec_prepared("seed_title", k, v).empty()) ++written;
    return R::Ok(written);
  });
}

Outcome<std::vector<AccountRow>> PgStore::ListAccounts() {
  using R = Outcome<std::vector<AccountRow>>;
  return Run<std::vector<AccountRow>>("account list", [&](pqxx::work& w) {
    std::vector<AccountRow> out;
    // The whole table is read into memory, oldest account first, with the id settling equal
    // creation times.
    for (const auto& row : w.exec_prepared("list_accounts")) out.push_back(Account(row));
    return R::Ok(std::move(out));
  });
}

Outcome<AccountRow> PgStore::FindAccount(const std::string& idOrDevice) {
  using R = Outcome<AccountRow>;
  return Run<AccountRow>("account lookup", [&](pqxx::work& w) -> R {
    // The text may match one account by id and another by device. The query sorts the id match
    // first and returns at most one row.
    pqxx::result r = w.exec_prepared("find_account", idOrDevice);
    if (r.empty()) return R::Err(ErrorCode::AccountNotFound, "no account " + idOrDevice);
    return R::Ok(Account(r[0]));
  });
}

}  // namespace server
