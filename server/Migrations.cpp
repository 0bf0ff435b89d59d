#include "server/Migrations.h"

#include <pqxx/pqxx>

#include "engine/core/Log.h"

namespace server {

namespace {

const char* kLedger =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    " version integer PRIMARY KEY,"
    " name text NOT NULL,"
    " applied_at timestamptz NOT NULL DEFAULT now())";

// Two servers creating the ledger at once may collide in the catalogue; the loser finds it made.
void MakeLedger(pqxx::connection_base& db) {
  for (int attempt = 0;; ++attempt) {
    try {
      pqxx::work w(db);
      w.exec0(kLedger);
      w.commit();
      return;
    } catch (const pqxx::integrity_constraint_violation&) {
      if (attempt == 3) throw;
    }
  }
}

}  // namespace

bool ApplyMigrations(pqxx::connection_base& db, std::string& error, std::vector<std::string>* applied) {
  try {
    MakeLedger(db);
    int newest = 0;
    {
      pqxx::read_transaction r(db);
      newest = r.exec1("SELECT coalesce(max(version), 0) FROM schema_migrations")[0].as<int>();
    }
    int known = Migrations().empty() ? 0 : Migrations().back().version;
    if (newest > known)
      engine::Log::Warning("migrations: the database's schema is at step " + std::to_string(newest) +
                           ", newer than this program's " + std::to_string(known) + "; serving on");
    for (const Migration& m : Migrations()) {
      try {
        pqxx::work w(db);
        if (!w.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", m.version).empty()) continue;
        // The record first: a second server applying the same step waits here, then collides.
        w.exec_params0("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)", m.version, m.name);
        w.exec(m.sql);
        w.commit();
        engine::Log::Info(std::string("migrations: applied ") + m.name);
        if (applied) applied->push_back(m.name);
      } catch (const pqxx::unique_violation&) {
        // Applied by another server meanwhile.
      }
    }
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace server
